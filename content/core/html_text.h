#pragma once

#include <QByteArray>
#include <QString>

namespace orvo {

// The text a reader sees of a web page, in the encoding the page declares (a byte-order mark, else
// the charset of its meta tag or XML declaration, else UTF-8 or the system's 8-bit encoding): tags,
// comments, scripts and style sheets left out, entities decoded, blocks on lines of their own.
// Plain string work in one pass with no recursion, so it runs on any thread under any kind of
// application and takes time and memory in proportion to the page.
QString webPageText(const QByteArray& data);

} // namespace orvo
