#pragma once

#include "document_type.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace orvo {

// The pages of the viewer area, one per kind of document.
enum class ViewerPage { Image, Office, Media, Browser, Text, Report, Empty };

// The object name each page carries.
const char* pageObjectName(ViewerPage page);

// The page a document of the type is shown on when the explorer opens it; none for an unknown
// type, which the viewer cannot show.

std::optional<ViewerPage> fullDispatchPage(DocumentType type);

// The page of the lighter viewer used for files taken out of a zip archive: unknown types and
// report files show the empty page.
ViewerPage lightDispatchPage(DocumentType type);

// The file URL the browser is sent to for a local path; blanks stay blanks in its text form.
QUrl fileUrl(const QString& path);

// Old Write files are opened through a copy named ".DOC" in the Temp directory, replacing an earlier
// copy; a document in its working directory in Temp gets the copy beside it. Returns the copy's path, or an
// empty string with the reason in *error.
bool isWriteFile(const QString& path);
QString copyAsDoc(const QString& path, const QString& tempDir, QString* error);

// The Targa file a GIF page is converted into before it is shown.
QString gifTargaPath(const QString& tempDir);

} // namespace orvo
