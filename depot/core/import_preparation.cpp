#include "import_preparation.h"

#include "barcode_reader.h"
#include "batch_split.h"
#include "capture_options.h"
#include "content_hash.h"
#include "document_type.h"
#include "image_header.h"
#include "imaging.h"
#include "import_library_output.h"
#include "kill_point.h"
#include "mono_pixels.h"
#include "mono_tiff.h"
#include "page_cleaning_import.h"
#include "zip_archive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <optional>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcImportPrep, "orvo.import")

namespace orvo {

namespace {

// Files up to this size are read into memory once and zipped and thumbnailed from there; larger
// ones are zipped straight from the disk.
constexpr qint64 kInMemoryLimit = 64 * 1024 * 1024;

// The compression tag of a TIFF's first directory; 0 when it cannot be found in `data`.
int tiffCompression(const QByteArray& data) {
    if (data.size() < 8)
        return 0;
    const bool little = data.startsWith("II");
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    auto u16 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint16>(bytes + at) : qFromBigEndian<quint16>(bytes + at);
    };
    auto u32 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint32>(bytes + at) : qFromBigEndian<quint32>(bytes + at);
    };
    const qsizetype ifd = u32(4);
    if (ifd + 2 > data.size())
        return 0;
    const int entries = u16(ifd);
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = ifd + 2 + qsizetype(i) * 12;
        if (entry + 12 > data.size())
            return 0;
        if (u16(entry) == 259) // Compression, a SHORT held in the entry itself
            return u16(entry + 8);
    }
    return 1; // no tag: uncompressed
}

// Content that is compressed already gains nothing from deflating, which only costs time.
zip::Method methodFor(const QByteArray& head, imaging::FileKind kind, const QString& fileName) {
    using imaging::FileKind;
    if (kind == FileKind::Jpeg || kind == FileKind::Png || kind == FileKind::Gif)
        return zip::Method::Store;
    if (kind == FileKind::Tiff)
        return tiffCompression(head) > 1 ? zip::Method::Store : zip::Method::Deflate;
    // Zip containers (office documents among them), gzip, bzip2, xz, 7-Zip, RAR, and MPEG-4 media.
    static const char* const signatures[] = {"PK\x03\x04",
                                             "\x1f\x8b",
                                             "BZh",
                                             "\xfd"
                                             "7zXZ",
                                             "7z\xbc\xaf",
                                             "Rar!"};
    for (const char* s : signatures)
        if (head.startsWith(s))
            return zip::Method::Store;
    if (head.mid(4, 4) == "ftyp")
        return zip::Method::Store;
    static const QStringList media{"mp3", "ogg", "oga",  "ogv", "webm", "mkv", "avi", "mov",
                                   "wmv", "wma", "flac", "m4a", "aac",  "mpg", "mpeg"};
    return media.contains(QFileInfo(fileName).suffix().toLower()) ? zip::Method::Store : zip::Method::Deflate;
}

// Reduces a decoded picture to the thumbnail size: 1-bit pages straight from their bits, others
// first roughly, then smoothly.
QImage reduceTo(QImage image, const QSize& size) {
    if (image.size() == size)
        return image;
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        return mono::reduce(image, size);
    if (image.width() > 4 * size.width() && image.height() > 4 * size.height())
        image = image.scaled(size * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The thumbnail of a picture held in memory, for the formats Qt decodes from memory; a JPEG is
// decoded at reduced size directly.
QImage thumbnailFromMemory(const QByteArray& data, const QByteArray& format, int box, QString* error) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    QSize size = imaging::headerSize(reader);
    if (!size.isValid()) {
        *error = reader.errorString();
        return {};
    }
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (turned)
        size.transpose();
    const QSize thumb = importThumbnailSize(size.width(), size.height(), box);
    if (format == "jpeg")
        reader.setScaledSize(turned ? thumb.transposed() : thumb);
    const QImage image = reader.read();
    if (image.isNull()) {
        *error = reader.errorString();
        return {};
    }
    return reduceTo(image, thumb);
}

// The thumbnail by the cheapest route the format allows. A fax-coded page is reduced from its runs
// as they are decoded; other TIFFs go through the imaging layer, which guards the TIFF library's
// error handlers. Only the first page is decoded.
QImage makeThumbnail(const QString& path, const QByteArray& data, imaging::FileKind kind, int box,
                     QString* error) {
    using imaging::FileKind;
    if (!data.isEmpty() && (kind == FileKind::Jpeg || kind == FileKind::Png || kind == FileKind::Bmp))
        return thumbnailFromMemory(data,
                                   kind == FileKind::Jpeg  ? "jpeg"
                                   : kind == FileKind::Png ? "png"
                                                           : "bmp",
                                   box, error);
    if (kind == FileKind::Tiff) {
        if (!data.isEmpty()) {
            const QImage reduced = mono::reduceFaxTiff(data, [box](const QSize& page) {
                return importThumbnailSize(page.width(), page.height(), box);
            });
            if (!reduced.isNull())
                return reduced;
        }
        const QImage page = imaging::loadImage(path, 0, error);
        return thumbnailImage(page, box);
    }
    const imaging::ImageInfo info = imaging::imageInfo(path);
    if (!info.ok) {
        *error = info.error;
        return {};
    }
    const QImage image = imaging::loadThumbnail(path, box, error);
    return image.isNull() ? image
                          : reduceTo(image, importThumbnailSize(info.size.width(), info.size.height(), box));
}

QByteArray bitmapBytes(const QImage& image) {
    // Grey levels go into an 8-bit bitmap, which every reader of bitmaps takes.
    const QImage out =
        image.format() == QImage::Format_Grayscale8 ? image.convertToFormat(QImage::Format_Indexed8) : image;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return out.save(&buffer, "BMP") ? buffer.data() : QByteArray();
}

FileState stateOf(const struct stat& st) {
    return {quint64(st.st_dev), quint64(st.st_ino),        qint64(st.st_size), qint64(st.st_mtim.tv_sec),
            st.st_mtim.tv_nsec, qint64(st.st_ctim.tv_sec), st.st_ctim.tv_nsec};
}

// The state of the open file.
std::optional<FileState> fileState(const QFile& file) {
    struct stat st {};
    return ::fstat(file.handle(), &st) == 0 ? std::optional(stateOf(st)) : std::nullopt;
}

// A new, unique archive name in the directory, reserved by creating the file.
QString newArchivePath(const QString& dir, QString* error) {
    QTemporaryFile file(QDir(dir).filePath(QStringLiteral("import-XXXXXX.ZIP")));
    file.setAutoRemove(false);
    if (!file.open()) {
        *error = dir + ": no archive can be written there: " + file.errorString();
        return {};
    }
    return file.fileName();
}

// Reads the barcodes of a single page: false for a separator sheet, which is not stored; else the
// label on it, if any, is applied. A page that cannot be decoded has none.
bool labelPage(PreparedDocument& doc, const QImage& page, const BatchSplitOptions& options) {
    if (page.isNull())
        return true;
    const StackPage stackPage{readBarcodes(page), false};
    BatchSplitter splitter(options);
    if (splitter.addPage(stackPage) == BatchSplitter::PageRole::Separator) {
        doc.separator = true;
        doc.error = QFileInfo(doc.content.sourcePath).fileName() + ": a separator sheet, not stored";
        return false;
    }
    const SplitDocument& label = splitter.current();
    applyLabel(doc, label.name, label.keywords, label.folderPath);
    return true;
}

} // namespace

void applyLabel(PreparedDocument& doc, const QString& name, const QString& keywords, const QString& folderPath) {
    if (!name.isEmpty()) {
        QString safe;
        for (const QChar c : name)
            safe += c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c) ? u'_' : c;
        safe = safe.trimmed();
        if (safe.isEmpty() || safe == QStringLiteral(".") || safe == QStringLiteral(".."))
            safe = QStringLiteral("_");
        const QString suffix = QFileInfo(doc.content.name()).suffix();
        doc.content.storedName = Depot::storedFileName(suffix.isEmpty() ? safe : safe + '.' + suffix);
    }
    doc.content.keywords = keywords;
    doc.labelFolder = folderPath;
}

std::optional<FileState> fileState(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? std::optional(stateOf(st)) : std::nullopt;
}

zip::Method packingMethod(const QString& path) {
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : QByteArray();
    return methodFor(head, imaging::sniffKind(head.left(4096), path), QFileInfo(path).fileName());
}

QSize importThumbnailSize(int width, int height, int box) {
    auto round = [](double v) { return int(std::nearbyint(v)); };
    int w = width, h = height;
    if (width >= box || height >= box) {
        if (width > height) {
            w = box;
            h = round(double(box) * height / width);
        } else {
            h = box;
            w = round(double(box) * width / height);
        }
    }
    return {std::max(w, 3), std::max(h, 3)};
}

QImage thumbnailImage(const QImage& picture, int box) {
    return picture.isNull() ? picture
                            : reduceTo(picture, importThumbnailSize(picture.width(), picture.height(), box));
}

int thumbnailBox(int iconSize) {
    return 32 * std::clamp(iconSize, 1, 3);
}

QByteArray thumbnailArchive(const QImage& thumbnail, const QString& baseName, QString* error) {
    const QByteArray bitmap = thumbnail.isNull() ? QByteArray() : bitmapBytes(thumbnail);
    if (bitmap.isEmpty()) {
        if (error && error->isEmpty())
            *error = QStringLiteral("no bitmap could be made");
        return {};
    }
    return zip::packBytesInMemory(bitmap, baseName + "_t.BMP", zip::Method::Deflate, error);
}

void PreparedDocument::discard() {
    if (!content.archive.isEmpty())
        QFile::remove(content.archive);
    content.archive.clear();
}

PreparedDocument prepareDocument(const QString& path, const DocumentTypeLists& types, int box,
                                 const QString& archiveDir, const CaptureOptions* capture) {
    PreparedDocument doc;
    doc.content.sourcePath = path;
    const QFileInfo info(path);
    if (!info.exists()) {
        doc.error = info.fileName() + ": the file does not exist";
        return doc;
    }
    if (!info.isFile()) {
        doc.error = info.fileName() + ": not a regular file";
        return doc;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        doc.error = info.fileName() + ": the file cannot be read: " + file.errorString();
        return doc;
    }
    // A file still being written would be stored torn: the file read must be the one the path
    // names after every read, in the state it had before.
    const std::optional<FileState> before = fileState(file);
    if (!before) {
        doc.error = info.fileName() + ": the file cannot be read";
        return doc;
    }
    const bool inMemory = before->size <= kInMemoryLimit;
    QByteArray data = inMemory ? file.readAll() : QByteArray();
    const qint64 sizeRead = data.size();
    QByteArray head = inMemory ? data : file.read(64 * 1024);
    if (file.error() != QFileDevice::NoError) {
        doc.error = info.fileName() + ": the file cannot be read: " + file.errorString();
        return doc;
    }
    file.close();
    doc.content.image = GetDocumentType(info.fileName(), types) == DocumentType::Graphics;
    // The cleaned page is the one stored; a page that cannot be cleaned is stored as it came.
    QImage cleaned, page;
    if (doc.content.image && inMemory && capture && capture->cleans()) {
        PictureCleaning cleaning;
        {
            const library_output::Reading reading(path);
            cleaning = cleanPicture(data, info.fileName(), *capture, archiveDir);
        }
        if (!cleaning.message.isEmpty())
            qCInfo(lcImportPrep).noquote() << path << cleaning.message;
        if (cleaning.blank && capture->dropBlank) {
            doc.blank = true;
            doc.error = info.fileName() + ": a blank page, not stored";
            return doc;
        }
        doc.turned = cleaning.turnedBy != 0;
        doc.deskewed = cleaning.deskewed;
        page = cleaning.image;
        if (!cleaning.data.isEmpty()) {
            head = data = cleaning.data;
            cleaned = cleaning.image;
        }
    }
    if (doc.content.image && capture && capture->splitByBarcode) {
        if (page.isNull()) {
            const library_output::Reading reading(path);
            page = imaging::loadImage(path);
        }
        if (!labelPage(doc, page, capture->split))
            return doc;
    }
    const imaging::FileKind kind = imaging::sniffKind(head.left(4096), path);
    const zip::Method method = methodFor(head, kind, info.fileName());

    if (doc.content.image) {
        QString error;
        QImage thumb;
        {
            // What the decoders say meanwhile is about this file.
            const library_output::Reading reading(path);
            thumb = !cleaned.isNull() ? thumbnailImage(cleaned, box) : makeThumbnail(path, data, kind, box, &error);
        }
        if (!thumb.isNull())
            doc.content.thumbArchive = thumbnailArchive(thumb, info.completeBaseName(), &error);
        // A picture that cannot be read is still stored, only without a thumbnail.
        doc.noThumbnail = doc.content.thumbArchive.isEmpty();
        if (doc.noThumbnail)
            qCWarning(lcImportPrep).noquote() << path << "gets no thumbnail:" << error;
    }

    QString error;
    const QString archive = newArchivePath(archiveDir, &error);
    const bool packed =
        !archive.isEmpty() && (inMemory ? zip::packBytes(data, info.fileName(), archive, method, &error)
                                        : zip::packFile(path, archive, &error, method));
    // The hash is of the bytes stored: of those read when they were held, else of the file, whose
    // state is checked below to be the one packed.
    if (packed)
        doc.content.sha256 = inMemory ? contentSha256(data) : fileSha256(path, &error);
    killPoint("import:file-read");
    doc.changedWhileRead = packed && ((inMemory && sizeRead != before->size) || fileState(path) != before);
    if (!packed || doc.changedWhileRead || doc.content.sha256.isEmpty()) {
        if (!archive.isEmpty())
            QFile::remove(archive);
        doc.error = info.fileName() + ": " +
                    (doc.changedWhileRead ? QStringLiteral("the file changed while it was read") : error);
        return doc;
    }
    doc.content.archive = archive;
    return doc;
}

} // namespace orvo
