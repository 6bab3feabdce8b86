/*
 * Packs one file into a zip archive, lists an archive's entry names, and extracts its entries flat
 * into a directory, all through libzip. Reading goes through Reader, which opens the archive
 * read-only and discards it when it leaves scope, so every early return releases the handle.
 * Errors reach the caller through an optional QString pointer that setError leaves alone when it
 * is null.
 */
#include "zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

namespace orvo::zip {

namespace {

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QString zipError(zip_t* z) {
    return QString::fromLocal8Bit(zip_strerror(z));
}

// An archive opened for reading, closed when it goes out of scope.
class Reader {
public:
    // On failure get() stays null and the error names the path with libzip's text for the open
    // code.
    Reader(const QString& path, QString* error) {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!m_zip) {
            zip_error_t e;
            zip_error_init_with_code(&e, code);
            setError(error, path + ": " + QString::fromLocal8Bit(zip_error_strerror(&e)));
            zip_error_fini(&e);
        }
    }
    // zip_discard closes without writing, which is all a read-only archive needs.
    ~Reader() {
        if (m_zip)
            zip_discard(m_zip);
    }
    zip_t* get() const { return m_zip; }

private:
    zip_t* m_zip = nullptr;
};

} // namespace

QString bareEntryName(const QString& entry) {
    // With neither separator both searches give -1, so cut + 1 is 0 and the whole name is kept;
    // "docs\a/b.txt" gives max(6, 4) = 6 and so "b.txt". A name ending in a separator gives an
    // empty string, which extractAll skips.
    const qsizetype cut = std::max(entry.lastIndexOf('/'), entry.lastIndexOf('\\'));
    return entry.mid(cut + 1);
}

bool packFile(const QString& file, const QString& archive, QString* error) {
    if (!QFile::exists(file)) {
        setError(error, file + ": no such file");
        return false;
    }
    QFile::remove(archive);
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        setError(error, archive + ": cannot create the archive");
        return false;
    }
    // The entry takes the file's bare name, flagged as UTF-8.
    zip_source_t* src = zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
    const QByteArray name = QFileInfo(file).fileName().toUtf8();
    if (!src || zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        setError(error, zipError(z));
        // The source is freed here only because it was not added; an added source belongs to the
        // archive.
        if (src)
            zip_source_free(src);
        zip_discard(z);
        return false;
    }
    // zip_close does the actual writing; when it fails the handle is still open, so it is
    // discarded and the partial archive removed.
    if (zip_close(z) < 0) {
        setError(error, zipError(z));
        zip_discard(z);
        QFile::remove(archive);
        return false;
    }
    return true;
}

QStringList listEntries(const QString& archive, QString* error) {
    Reader r(archive, error);
    QStringList names;
    if (!r.get())
        return names;
    // A negative count from a failed lookup runs no loop, and entries whose name cannot be read
    // are left out.
    const zip_int64_t n = zip_get_num_entries(r.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(r.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS))
            names << QString::fromUtf8(name);
    return names;
}

QStringList extractAll(const QString& archive, const QString& directory, QString* error) {
    Reader r(archive, error);
    QStringList written;
    if (!r.get())
        return written;
    const zip_int64_t n = zip_get_num_entries(r.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(r.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // Only the bare name is kept, so every entry lands directly in `directory` and a later
        // entry with the same bare name replaces an earlier one.
        const QString name = raw ? bareEntryName(QString::fromUtf8(raw)) : QString();
        if (name.isEmpty() || name == "." || name == "..")
            continue; // directories and unnamed entries hold no document
        // An entry that cannot be opened stops the extraction; the files already written stay and
        // are returned.
        zip_file_t* in = zip_fopen_index(r.get(), static_cast<zip_uint64_t>(i), 0);
        if (!in) {
            setError(error, zipError(r.get()));
            return written;
        }
        const QString target = QDir(directory).filePath(name);
        // Written beside the target and renamed at the end, so a failure never leaves a cut
        // file under the document's name. Working copies need no sync to disk.
        QFile out(target + ".part");
        bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        char buffer[64 * 1024];
        zip_int64_t got = 0;
        // The loop ends on a short write, at the end of the entry (0) or on a read error (-1); the
        // check of got >= 0 below tells the last two apart.
        while (ok && (got = zip_fread(in, buffer, sizeof buffer)) > 0)
            ok = out.write(buffer, got) == got;
        zip_fclose(in);
        out.close();
        ok = ok && got >= 0 && out.error() == QFileDevice::NoError;
        if (ok) {
            // QFile::rename does not replace an existing file, hence the removal first.
            QFile::remove(target);
            ok = out.rename(target);
        }
        if (!ok) {
            out.remove();
            setError(error, target + ": the entry could not be extracted");
            return written;
        }
        written << target;
    }
    return written;
}

} // namespace orvo::zip
