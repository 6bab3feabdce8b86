#include "magick_io.h"

#include <Magick++.h>
#include <QFile>
#include <QLoggingCategory>
#include <mutex>

Q_LOGGING_CATEGORY(lcMagick, "orvo.imaging.magick")

namespace orvo::imaging {

namespace {

// Documents larger than this are not handed to ImageMagick in memory.
constexpr qint64 kMaxBlobBytes = qint64(512) << 20;

// ImageMagick's policy for this program, whatever the system's says: no delegate programs
// (Ghostscript among them, which PostScript embedded in a WordPerfect graphic would reach) and no
// coders but the raster formats this layer and its tests name, so that no file read through
// ImageMagick runs PostScript, PDF or a drawing script that reads other files.
constexpr const char* kPolicy = R"(<policymap>
  <policy domain="delegate" rights="none" pattern="*"/>
  <policy domain="path" rights="none" pattern="@*"/>
  <policy domain="coder" rights="none" pattern="*"/>
  <policy domain="coder" rights="read|write"
          pattern="{BMP,BMP2,BMP3,GIF,JPEG,JPG,PCD,PCDS,PCX,PNG,PSD,SGI,TGA,TIF,TIFF,WMF,WPG}"/>
</policymap>)";

// False when ImageMagick does not take the policy: then it is not used at all.
bool initMagick(QString* error) {
    static std::once_flag once;
    static bool safe = false;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
        safe = MagickCore::SetMagickSecurityPolicy(kPolicy, exception);
        if (!safe)
            qCWarning(lcMagick).noquote() << "ImageMagick refused the program's policy:"
                                          << (exception->reason ? exception->reason : "no reason given");
        MagickCore::DestroyExceptionInfo(exception);
    });
    if (!safe)
        *error = QObject::tr("ImageMagick cannot be used: it refused the program's security policy");
    return safe;
}

bool readBlob(const QString& path, Magick::Blob& blob, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QObject::tr("cannot open the file: %1").arg(f.errorString());
        return false;
    }
    if (f.size() > kMaxBlobBytes) {
        *error = QObject::tr("the file is too large to decode");
        return false;
    }
    const QByteArray bytes = f.readAll();
    blob.update(bytes.constData(), size_t(bytes.size()));
    return true;
}

void prepare(Magick::Image& image, const QString& format, int page) {
    // Warnings about oddities the coder worked around must not abort the read.
    image.quiet(true);
    if (!format.isEmpty())
        image.magick(format.toStdString());
    image.subImage(size_t(page));
    image.subRange(1);
}

// Bits per pixel of the image as its coder described it.
int bitsPerPixel(const Magick::Image& image) {
    const MagickCore::Image* core = image.constImage();
    if (core->storage_class == MagickCore::PseudoClass && core->colors > 0) {
        if (core->colors <= 2)
            return 1;
        if (core->colors <= 16)
            return 4;
        if (core->colors <= 256)
            return 8;
    }
    int channels = 3;
    if (core->colorspace == MagickCore::GRAYColorspace)
        channels = 1;
    else if (core->colorspace == MagickCore::CMYKColorspace)
        channels = 4;
    if (core->matte)
        ++channels;
    return channels * int(core->depth);
}

void resolution(const Magick::Image& image, double* x, double* y) {
    const double scale = image.resolutionUnits() == MagickCore::PixelsPerCentimeterResolution ? 2.54
                         : image.resolutionUnits() == MagickCore::PixelsPerInchResolution     ? 1.0
                                                                                              : 0.0;
    *x = image.xResolution() * scale;
    *y = image.yResolution() * scale;
}

} // namespace

QImage magickRead(const QString& path, const QString& format, int page, QString* error) {
    if (!initMagick(error))
        return {};
    Magick::Blob blob;
    if (!readBlob(path, blob, error))
        return {};
    try {
        Magick::Image image;
        prepare(image, format, page);
        image.read(blob);
        // Targa files keep their rows bottom-up; ImageMagick reads them as stored and only notes it.
        image.autoOrient();
        const size_t w = image.columns(), h = image.rows();
        // A WordPerfect graphic without a bitmap (drawings only) comes back as a blank single pixel.
        const bool blankWpg = format == QLatin1String("WPG") && w == 1 && h == 1;
        if (w == 0 || h == 0 || blankWpg) {
            *error = QObject::tr("the file holds no picture that can be shown");
            return {};
        }
        const bool alpha = image.matte();
        QImage out(int(w), int(h), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (out.isNull()) {
            *error = QObject::tr("not enough memory for a picture of %1 x %2").arg(w).arg(h);
            return {};
        }
        // 32-bit rows are never padded, so the pixels can be written in one piece; ARGB32 is stored
        // as B, G, R, A bytes on a little-endian machine and the other way round otherwise.
        const char* map = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "BGRA" : "ARGB";
        image.write(0, 0, w, h, map, Magick::CharPixel, out.bits());
        double dpiX = 0, dpiY = 0;
        resolution(image, &dpiX, &dpiY);
        if (dpiX > 0 && dpiY > 0) {
            out.setDotsPerMeterX(qRound(dpiX / 0.0254));
            out.setDotsPerMeterY(qRound(dpiY / 0.0254));
        }
        return out;
    } catch (const std::exception& e) {
        qCInfo(lcMagick).noquote() << path << e.what();
        *error = QString::fromLocal8Bit(e.what());
        return {};
    }
}

ImageInfo magickPing(const QString& path, const QString& format) {
    ImageInfo info;
    if (!initMagick(&info.error))
        return info;
    Magick::Blob blob;
    if (!readBlob(path, blob, &info.error))
        return info;
    try {
        Magick::Image image;
        prepare(image, format, 0);
        image.ping(blob);
        info.size = QSize(int(image.columns()), int(image.rows()));
        info.depth = bitsPerPixel(image);
        info.pages = 1;
        resolution(image, &info.dpiX, &info.dpiY);
        info.ok = !info.size.isEmpty();
        if (!info.ok)
            info.error = QObject::tr("the file holds no picture");
    } catch (const std::exception& e) {
        info.error = QString::fromLocal8Bit(e.what());
    }
    return info;
}

QByteArray magickEncode(const QImage& image, const QString& format, QString* error) {
    if (!initMagick(error))
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    try {
        // ImageMagick takes the pixels packed; rows of RGB888 may be padded.
        const qsizetype rowBytes = qsizetype(rgb.width()) * 3;
        QByteArray packed(rowBytes * rgb.height(), Qt::Uninitialized);
        for (int y = 0; y < rgb.height(); ++y)
            memcpy(packed.data() + rowBytes * y, rgb.constScanLine(y), size_t(rowBytes));
        Magick::Image out(size_t(rgb.width()), size_t(rgb.height()), "RGB", Magick::CharPixel,
                          packed.constData());
        out.quiet(true);
        out.magick(format.toStdString());
        // Rows are stored from the top and the file says so (a Targa file's origin flag), so that
        // every reader, this program's among them, shows the picture the right way up.
        out.orientation(Magick::TopLeftOrientation);
        if (rgb.dotsPerMeterX() > 0) {
            out.resolutionUnits(Magick::PixelsPerInchResolution);
            out.density(Magick::Geometry(size_t(qRound(rgb.dotsPerMeterX() * 0.0254)),
                                         size_t(qRound(rgb.dotsPerMeterY() * 0.0254))));
        }
        Magick::Blob blob;
        out.write(&blob);
        return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    } catch (const std::exception& e) {
        qCInfo(lcMagick).noquote() << format << e.what();
        *error = QString::fromLocal8Bit(e.what());
        return {};
    }
}

} // namespace orvo::imaging
