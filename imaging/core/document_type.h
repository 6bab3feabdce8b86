#pragma once

#include <QString>
#include <optional>

namespace orvo {

class DbEngine;

// What kind of document a file is, decided by its extension alone. The values are stored and
// compared as integers by the callers (page-list icons, viewer pages), so they must not change.
enum class DocumentType : int {
    Unknown = -1,
    Graphics = 1,
    Ole = 2,
    Word = 3,
    Excel = 4,
    Multimedia = 5,
    Internet = 6,
    Text = 7,
    CrystalReport = 9,
};

// The five extension lists of the CONTROL row, each a run of " .EXT" entries in upper case.
struct DocumentTypeLists {
    QString graphics;
    QString ole;
    QString multimedia;
    QString internet;
    QString text;
};

// Classifies a file name by its extension against the lists. Extensions of fewer than three
// letters never match; a match is a plain substring hit, and in the OLE list the position of the
// hit decides between Word (second character), Excel (seventh) and other OLE documents.
DocumentType GetDocumentType(const QString& fileName, const DocumentTypeLists& lists);

// Reads the lists from the first CONTROL row. Callers read them afresh for every classification
// so that a changed list takes effect at once. Empty when the row cannot be read.
std::optional<DocumentTypeLists> readDocumentTypeLists(const DbEngine& db);

} // namespace orvo
