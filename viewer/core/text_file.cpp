#include "text_file.h"

#include <QFile>
#include <QLocale>
#include <QObject>
#include <QStringDecoder>

namespace orvo {

namespace {

// The first kMaxTextBytes of the file; *cut tells whether there was more.
bool readBounded(const QString& path, QByteArray* bytes, bool* cut, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    *bytes = f.read(kMaxTextBytes);
    *cut = !f.atEnd();
    return true;
}

// UTF-8 when the bytes are valid UTF-8, else Latin-1.
QString plainText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QString cutNote() {
    return QObject::tr("[The file is longer; only its first %1 are shown.]")
        .arg(QLocale().formattedDataSize(kMaxTextBytes));
}

} // namespace

bool readDocumentText(const QString& path, QString* text, QString* error) {
    QByteArray bytes;
    bool cut = false;
    if (!readBounded(path, &bytes, &cut, error))
        return false;
    // Lines end alike whichever system wrote them.
    *text = plainText(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (cut)
        *text += u'\n' + cutNote();
    return true;
}

bool readWebPage(const QString& path, QString* html, QString* error) {
    QByteArray bytes;
    bool cut = false;
    if (!readBounded(path, &bytes, &cut, error))
        return false;
    // A character set the converter does not know is read as an undeclared one would be.
    QStringDecoder declared = QStringDecoder::decoderForHtml(bytes);
    *html = declared.isValid() ? declared.decode(bytes) : plainText(bytes);
    if (cut)
        *html += QStringLiteral("<p>") + cutNote().toHtmlEscaped() + QStringLiteral("</p>");
    return true;
}

} // namespace orvo
