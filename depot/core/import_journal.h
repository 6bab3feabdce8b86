#pragma once

#include "import_preparation.h"

#include <QHash>
#include <QString>

namespace orvo {

// What a watched directory keeps, beside its files, of those being stored: the depot ID each was
// given and the state it had. The document is committed before the file moves into done/; a file
// still noted at the next start is recognised there (the same file, its document complete) and
// never stored twice. Kept in the hidden file ".orvo_import.journal", replaced whole at each change.
class ImportJournal {
public:
    explicit ImportJournal(const QString& directory);

    // Reads what an earlier run left and forgets the files that are gone; false with *error when
    // the journal is there but cannot be read.
    bool load(QString* error);
    // Notes that the file is being stored as document `depotId`; false when the note could not be
    // written.
    bool note(const QString& path, int depotId);
    void forget(const QString& path);
    // The document the file was being stored as, when it is the very file noted; else 0.
    int notedDocument(const QString& path) const;

private:
    struct Entry {
        int depotId = 0;
        FileState state;
    };
    bool save() const;

    QString m_dir;
    QString m_file;
    QHash<QString, Entry> m_entries; // by file name
};

} // namespace orvo
