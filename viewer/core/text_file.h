#pragma once

#include <QString>

namespace orvo {

// Text documents are read up to this, with a note, so that a huge log can stall neither the window
// nor a print job.
inline constexpr qint64 kMaxTextBytes = qint64(16) << 20;

// The text of a text document as the viewer shows it and the printer prints it: UTF-8 when the
// bytes are valid UTF-8, else Latin-1. False with the reason in *error when the file cannot be read.
bool readDocumentText(const QString& path, QString* text, QString* error);

// A web page's markup, decoded by the character set it declares (UTF-8 when it declares none),
// within the same bound. False with the reason in *error when the file cannot be read.
bool readWebPage(const QString& path, QString* html, QString* error);

} // namespace orvo
