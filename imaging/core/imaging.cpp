#include "imaging.h"

#include "eps_render.h"
#include "image_header.h"
#include "magick_io.h"
#include "picutil.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtMath>
#include <cstdarg>
#include <tiffio.h>

Q_LOGGING_CATEGORY(lcImaging, "orvo.imaging")

namespace orvo::imaging {

namespace {

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// The ImageMagick coder for the formats Qt has no reader for. Only these are ever handed to
// ImageMagick, named explicitly: its own content guessing also knows script-like formats (MVG,
// MSL) that can read other files.
QString magickFormat(FileKind kind) {
    switch (kind) {
    case FileKind::Pcx:
        return QStringLiteral("PCX");
    case FileKind::Psd:
        return QStringLiteral("PSD");
    case FileKind::Wpg:
        return QStringLiteral("WPG");
    case FileKind::Wmf:
        return QStringLiteral("WMF");
    case FileKind::Tga:
        return QStringLiteral("TGA");
    case FileKind::Pcd:
        return QStringLiteral("PCD");
    default:
        return {};
    }
}

// Bits per pixel that a decoder's pixel format stands for, when the header said nothing.
int depthOfFormat(QImage::Format format) {
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 8;
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
    case QImage::Format_ARGB4444_Premultiplied:
        return 16;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
        return 24;
    case QImage::Format_RGBX64:
        return 48;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return 64;
    case QImage::Format_Invalid:
        return 0;
    default:
        return 32;
    }
}

QSize fitted(const QSize& size, int maxSide) {
    if (size.width() <= maxSide && size.height() <= maxSide)
        return size;
    const QSize s = size.scaled(maxSide, maxSide, Qt::KeepAspectRatio);
    return {qMax(1, s.width()), qMax(1, s.height())};
}

struct Probe {
    FileKind kind = FileKind::Unknown;
    QString error; // set when the file cannot be read at all
};

Probe probe(const QString& path) {
    Probe p;
    if (!QFileInfo(path).isFile()) {
        p.error = QObject::tr("the file does not exist: %1").arg(path);
        return p;
    }
    const QByteArray head = readHead(path);
    if (head.isEmpty()) {
        p.error = QObject::tr("the file is empty or cannot be read: %1").arg(path);
        return p;
    }
    p.kind = sniffKind(head, path);
    return p;
}

void logTiffMessage(const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    qCDebug(lcImaging) << (module ? module : "libtiff") << text;
}

// ImageMagick's TIFF coder, once anything in the program has loaded it, leaves process-wide libtiff
// handlers behind that abort the program when a later error arrives outside its own calls. Qt's TIFF
// reader shares that library, so the handlers are made ours again before each TIFF read.
void ownTiffHandlers() {
    TIFFSetErrorHandler(logTiffMessage);
    TIFFSetWarningHandler(logTiffMessage);
    TIFFSetErrorHandlerExt(nullptr);
    TIFFSetWarningHandlerExt(nullptr);
}

// Qt's handler for a kind the content decided; empty for files of no known kind.
QByteArray qtFormat(FileKind kind) {
    switch (kind) {
    case FileKind::Bmp:
        return "bmp";
    case FileKind::Png:
        return "png";
    case FileKind::Jpeg:
        return "jpeg";
    case FileKind::Tiff:
        return "tiff";
    case FileKind::Ico:
        return "ico";
    case FileKind::Tga:
        return "tga";
    case FileKind::Pcx:
        return "pcx";
    case FileKind::Psd:
        return "psd";
    default:
        return {};
    }
}

// Qt's Targa reader takes only files with the TrueVision 2.0 footer; others (the GIF converter's among
// them) go straight to ImageMagick instead of failing in Qt first.
bool qtMayRead(const QString& path, FileKind kind) {
    if (kind != FileKind::Tga)
        return true;
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.size() >= 26 && f.seek(f.size() - 18) &&
           f.read(18) == QByteArray("TRUEVISION-XFILE.\0", 18);
}

// A still picture that Qt's readers alone decode: neither an animation (GIF, converted first) nor
// an EPS page (Ghostscript), nor a file Qt must leave to ImageMagick.
bool qtAloneReads(const QString& path, const Probe& p) {
    return p.error.isEmpty() && p.kind != FileKind::Gif && p.kind != FileKind::Eps && qtMayRead(path, p.kind);
}

// The size of the picture the reader is on, turned as the file says.
QSize turnedHeaderSize(QImageReader& reader) {
    QSize size = headerSize(reader);
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

// Qt refuses pictures whose decoded pixels pass its allocation limit, which a colour A4 page at
// 600 dpi already does. The limit is raised to what the largest scanner pages need (A3 at 600 dpi
// in 16-bit colour) while it still stops a damaged header that claims a gigantic picture.
constexpr int kDecodeLimitMb = 1024;

void allowScannerPages() {
    static const bool once = [] {
        QImageReader::setAllocationLimit(kDecodeLimitMb);
        return true;
    }();
    Q_UNUSED(once);
}

// Qt's reader for the kind the content showed, so that a misnamed file is still read as what it is;
// a Targa file is not left to guessing, since its first bytes look like a Windows cursor to Qt.
void prepareReader(QImageReader& reader, FileKind kind) {
    allowScannerPages();
    if (kind == FileKind::Tiff)
        ownTiffHandlers();
    const QByteArray format = qtFormat(kind);
    if (format.isEmpty()) {
        reader.setDecideFormatFromContent(true);
    } else {
        reader.setFormat(format);
        reader.setDecideFormatFromContent(false);
    }
    reader.setAutoTransform(true);
}

// Decodes a file that is neither GIF nor EPS: Qt first, then ImageMagick for the formats it covers.
QImage decode(const QString& path, FileKind kind, int page, const QSize& scaledTo, QString* error) {
    QString qtError;
    QImageReader reader(path);
    prepareReader(reader, kind);
    if (qtMayRead(path, kind) && reader.canRead()) {
        if (page > 0 && !reader.jumpToImage(page)) {
            setError(error, QObject::tr("the file has no page %1").arg(page + 1));
            return {};
        }
        if (scaledTo.isValid()) {
            const QSize size = headerSize(reader);
            if (size.isValid())
                reader.setScaledSize(fitted(size, qMax(scaledTo.width(), scaledTo.height())));
        }
        QImage image = reader.read();
        if (!image.isNull())
            return image;
        qtError = reader.errorString();
    }
    const QString format = magickFormat(kind);
    if (format.isEmpty()) {
        setError(error, qtError.isEmpty() ? QObject::tr("not a picture format that can be shown") : qtError);
        return {};
    }
    QString magickError;
    QImage image = magickRead(path, format, page, &magickError);
    if (image.isNull())
        setError(error, magickError);
    return image;
}

// GIF pages are shown through a Targa copy, made by the converter the rest of the system uses.
QImage decodeGif(const QString& path, int page, const QSize& scaledTo, QString* error) {
    if (page > 0) {
        setError(error, QObject::tr("the file has no page %1").arg(page + 1));
        return {};
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        setError(error, QObject::tr("no temporary directory for the GIF conversion"));
        return {};
    }
    const QString tga = dir.filePath(QStringLiteral("gif.tga"));
    if (!gifToTarga(path, tga, error))
        return {};
    return decode(tga, FileKind::Tga, 0, scaledTo, error);
}

QImage decodeAny(const QString& path, int page, const QSize& scaledTo, QString* error) {
    const Probe p = probe(path);
    if (!p.error.isEmpty()) {
        setError(error, p.error);
        return {};
    }
    if (p.kind == FileKind::Gif)
        return decodeGif(path, page, scaledTo, error);
    if (p.kind != FileKind::Eps)
        return decode(path, p.kind, page, scaledTo, error);
    if (page > 0) {
        setError(error, QObject::tr("the file has no page %1").arg(page + 1));
        return {};
    }
    // Without a bounding box Ghostscript would render a whole blank paper page.
    const auto box = epsBoundingBox(path);
    if (!box) {
        setError(error, QObject::tr("the EPS file names no bounding box"));
        return {};
    }
    double dpi = kEpsDpi;
    if (scaledTo.isValid()) // render only as large as the thumbnail needs
        dpi = qMin(kEpsDpi,
                   72.0 * qMax(scaledTo.width(), scaledTo.height()) / qMax(box->width(), box->height()));
    QString renderError;
    QImage image = renderEps(path, qMax(dpi, 1.0), &renderError);
    if (image.isNull())
        setError(error, renderError);
    return image;
}

} // namespace

QSize headerSize(QImageReader& reader) {
    const QSize size = reader.size();
    return size.width() > 0 && size.height() < 0 ? QSize(size.width(), -size.height()) : size;
}

ImageInfo imageInfo(const QString& path) {
    ImageInfo info;
    const Probe p = probe(path);
    if (!p.error.isEmpty()) {
        info.error = p.error;
        return info;
    }
    if (p.kind == FileKind::Eps) {
        const auto box = epsBoundingBox(path);
        if (!box) {
            info.error = QObject::tr("the EPS file names no bounding box");
            return info;
        }
        // Rounded as Ghostscript sizes its page.
        info.size =
            QSize(qFloor(box->width() * kEpsDpi / 72.0 + 0.5), qFloor(box->height() * kEpsDpi / 72.0 + 0.5));
        info.depth = 24;
        info.pages = 1;
        info.dpiX = info.dpiY = kEpsDpi;
        info.ok = true;
        return info;
    }
    QFile file(path);
    const HeaderInfo header = file.open(QIODevice::ReadOnly) ? readHeader(file, p.kind) : HeaderInfo{};
    // Qt's handlers disagree on what counting pages does to a reader's position, so a reader of its
    // own counts them.
    const bool viaQt = qtMayRead(path, p.kind);
    int count = 0;
    if (viaQt) {
        QImageReader counter(path);
        prepareReader(counter, p.kind);
        count = counter.imageCount();
    }
    QImageReader reader(path);
    prepareReader(reader, p.kind);
    const QSize size = viaQt && reader.canRead() ? turnedHeaderSize(reader) : QSize();
    if (size.isValid()) {
        info.size = size;
        // A GIF is shown as its first picture only.
        info.pages = p.kind == FileKind::Gif ? 1 : qMax(1, count);
        info.depth = header.bitsPerPixel ? header.bitsPerPixel : depthOfFormat(reader.imageFormat());
        info.ok = true;
    } else if (const QString format = magickFormat(p.kind); !format.isEmpty()) {
        info = magickPing(path, format);
        if (header.bitsPerPixel)
            info.depth = header.bitsPerPixel;
    } else {
        info.error = reader.errorString();
        return info;
    }
    if (header.dpiX > 0 && header.dpiY > 0) {
        info.dpiX = header.dpiX;
        info.dpiY = header.dpiY;
    }
    return info;
}

QSize pictureSize(const QString& path) {
    const Probe p = probe(path);
    if (!qtAloneReads(path, p))
        return {};
    QImageReader reader(path);
    prepareReader(reader, p.kind);
    return turnedHeaderSize(reader);
}

QImage loadImage(const QString& path, int page, QString* error) {
    if (page < 0) {
        setError(error, QObject::tr("no such page"));
        return {};
    }
    return decodeAny(path, page, QSize(), error);
}

QImage loadForZoom(const QString& path, int page, int percent, QString* error) {
    if (percent >= 100 || page != 0)
        return loadImage(path, page, error);
    const Probe p = probe(path);
    if (!qtAloneReads(path, p))
        return loadImage(path, page, error);
    QImageReader reader(path);
    prepareReader(reader, p.kind);
    const QSize size = headerSize(reader);
    // A turned photo is left whole: its reduced size would be asked before the turn. A 1-bit page
    // is left whole too: the viewer reduces it from its bits in a few milliseconds, sharper than a
    // smooth scaling of its pixels would.
    const QImage::Format format = reader.imageFormat();
    if (!size.isValid() || (reader.transformation() & QImageIOHandler::TransformationRotate90) ||
        format == QImage::Format_Mono || format == QImage::Format_MonoLSB)
        return loadImage(path, page, error);
    // Rounded as the viewer rounds the zoomed picture, so that it is drawn without scaling again. A
    // JPEG is reduced by 1/2, 1/4 or 1/8 while it is decoded and only the rest is scaled; other
    // formats are decoded whole and reduced smoothly here, off the window's thread.
    const double z = percent / 100.0;
    reader.setScaledSize(QSize(qMax(1, qRound(size.width() * z)), qMax(1, qRound(size.height() * z))));
    const QImage image = reader.read();
    // What Qt cannot decode reduced is decoded as loadImage does, with its other readers and reasons.
    return image.isNull() ? loadImage(path, page, error) : image;
}

QImage loadThumbnail(const QString& path, int maxSide, QString* error) {
    if (maxSide < 1) {
        setError(error, QObject::tr("a thumbnail needs a size of at least one pixel"));
        return {};
    }
    QImage image = decodeAny(path, 0, QSize(maxSide, maxSide), error);
    if (image.isNull())
        return image;
    const QSize target = fitted(image.size(), maxSide);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

bool canRead(const QString& path) {
    const Probe p = probe(path);
    if (!p.error.isEmpty())
        return false;
    switch (p.kind) {
    case FileKind::Gif:
        return true;
    case FileKind::Eps:
        return epsBoundingBox(path).has_value() &&
               !QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty();
    default:
        break;
    }
    if (!magickFormat(p.kind).isEmpty())
        return true;
    QImageReader reader(path);
    prepareReader(reader, p.kind);
    return reader.canRead();
}

bool gifToTarga(const QString& gifPath, const QString& tgaPath, QString* error) {
    QFile::remove(tgaPath);
    const int rc =
        ::GifToTarga(QFile::encodeName(gifPath).constData(), QFile::encodeName(tgaPath).constData());
    // The converter leaves no Targa file behind for a file it could not convert.
    if (rc == -1) {
        setError(error, QObject::tr("the GIF file cannot be opened: %1").arg(gifPath));
        return false;
    }
    if (!QFileInfo::exists(tgaPath)) {
        setError(error, QObject::tr("the GIF file is damaged or too large to convert: %1").arg(gifPath));
        return false;
    }
    return true;
}

} // namespace orvo::imaging
