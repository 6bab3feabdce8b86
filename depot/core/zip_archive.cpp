/*
 * Makes and reads zip archives through libzip, one entry per archive when writing. Writing to disk
 * goes through packInto and addEntry. packBytesInMemory writes into a libzip buffer source and
 * copies the finished bytes out after the close. Reading opens the archive through Reader, which
 * discards it on leaving scope, and walks the entries by index. Errors go to an optional QString*,
 * and null is allowed everywhere.
 */
#include "zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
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
    // On failure zip_open gives only a code, which is turned into text through a temporary
    // zip_error_t.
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
    ~Reader() {
        if (m_zip)
            zip_discard(m_zip);
    }
    zip_t* get() const { return m_zip; }

private:
    zip_t* m_zip = nullptr;
};

} // namespace

// "scans/a\\b.tif" gives "b.tif". With no separator both searches return -1, so the whole name
// comes back. A trailing separator gives an empty name.
QString bareEntryName(const QString& entry) {
    const qsizetype cut = std::max(entry.lastIndexOf('/'), entry.lastIndexOf('\\'));
    return entry.mid(cut + 1);
}

namespace {

// Adds `src` as the entry `name` with the method; takes the source in every case.
bool addEntry(zip_t* z, zip_source_t* src, const QString& name, Method method, QString* error) {
    // If zip_file_add fails, the source is still the caller's, so it is freed here. Once it is
    // added, the archive owns it, so a later compression failure must not free it. A null source
    // reports the archive's current error.
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index =
        src ? zip_file_add(z, utf8.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        setError(error, zipError(z));
        if (src)
            zip_source_free(src);
        return false;
    }
    const zip_int32_t cm = method == Method::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(z, zip_uint64_t(index), cm, 0) < 0) {
        setError(error, zipError(z));
        return false;
    }
    return true;
}

// Writes a new archive holding the one entry that `makeSource` gives.
template <typename MakeSource>
bool packInto(const QString& archive, const QString& name, Method method, QString* error,
              MakeSource makeSource) {
    QFile::remove(archive);
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        setError(error, archive + ": cannot create the archive");
        return false;
    }
    // makeSource runs against the open archive.
    if (!addEntry(z, makeSource(z), name, method, error)) {
        zip_discard(z);
        return false;
    }
    // If zip_close fails, the handle stays open and must be discarded, and the partly written file
    // is removed.
    if (zip_close(z) < 0) {
        setError(error, zipError(z));
        zip_discard(z);
        QFile::remove(archive);
        return false;
    }
    return true;
}

} // namespace

bool packFile(const QString& file, const QString& archive, QString* error, Method method) {
    if (!QFile::exists(file)) {
        setError(error, file + ": no such file");
        return false;
    }
    return packInto(archive, QFileInfo(file).fileName(), method, error,
                    [&](zip_t* z) { return zip_source_file(z, QFile::encodeName(file).constData(), 0, -1); });
}

bool packBytes(const QByteArray& content, const QString& entryName, const QString& archive, Method method,
               QString* error) {
    // zip_source_buffer with freep 0 neither copies nor owns `content`. That works here because
    // packInto closes the archive before returning.
    return packInto(archive, entryName, method, error, [&](zip_t* z) {
        return zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
    });
}

QByteArray packBytesInMemory(const QByteArray& content, const QString& entryName, Method method,
                             QString* error) {
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &e);
    zip_t* z = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &e) : nullptr;
    if (!z) {
        setError(error, QString::fromLocal8Bit(zip_error_strerror(&e)));
        zip_error_fini(&e);
        if (buffer)
            zip_source_free(buffer);
        return {};
    }
    zip_error_fini(&e);
    // Without this reference, zip_close would free the buffer. With it, each path ends with the
    // one zip_source_free of `buffer`.
    zip_source_keep(buffer); // the written archive is read back from it after the close
    zip_source_t* src = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
    if (!addEntry(z, src, entryName, method, error) || zip_close(z) < 0) {
        // An error message that addEntry already set is kept.
        if (error && error->isEmpty())
            setError(error, zipError(z));
        zip_discard(z);
        zip_source_free(buffer);
        return {};
    }
    QByteArray out;
    zip_stat_t st;
    // A read shorter than the reported size leaves `out` empty, which is then reported as a
    // failure.
    if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(buffer) == 0) {
        out.resize(qsizetype(st.size));
        const zip_int64_t got = zip_source_read(buffer, out.data(), st.size);
        zip_source_close(buffer);
        if (got != zip_int64_t(st.size))
            out.clear();
    }
    zip_source_free(buffer);
    if (out.isEmpty())
        setError(error, QStringLiteral("the archive could not be made in memory"));
    return out;
}

QStringList listEntries(const QString& archive, QString* error) {
    Reader r(archive, error);
    QStringList names;
    if (!r.get())
        return names;
    // A negative count means an error, and the loop then does not run.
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
        const QString name = raw ? bareEntryName(QString::fromUtf8(raw)) : QString();
        // Directory entries end with a separator, so their bare name is empty. Two entries with
        // the same bare name both land on one file: the later one replaces the earlier, and both
        // paths are listed.
        if (name.isEmpty() || name == "." || name == "..")
            continue; // directories and unnamed entries hold no document
        zip_file_t* in = zip_fopen_index(r.get(), static_cast<zip_uint64_t>(i), 0);
        if (!in) {
            setError(error, zipError(r.get()));
            return written;
        }
        const QString target = QDir(directory).filePath(name);
        // Written under a short working name of its own beside the target and renamed at the end,
        // so a failure never leaves a cut file under the document's name, and a name as long as
        // the file system allows is never lengthened past its limit. Working copies need no sync.
        QTemporaryFile out(QDir(directory).filePath(QStringLiteral(".extract-XXXXXX")));
        bool ok = out.open();
        char buffer[64 * 1024];
        zip_int64_t got = 0;
        // The loop ends at 0 (end of entry) or a negative value (read error), which is checked
        // after the close.
        while (ok && (got = zip_fread(in, buffer, sizeof buffer)) > 0)
            ok = out.write(buffer, got) == got;
        zip_fclose(in);
        ok = ok && got >= 0 && out.flush();
        if (ok) {
            // The existing target is removed first because QFile's rename does not overwrite an
            // existing file.
            QFile::remove(target);
            ok = out.rename(target);
        }
        if (!ok) {
            setError(error, target + ": the entry could not be extracted");
            return written;
        }
        out.setAutoRemove(false); // it is the target now
        written << target;
    }
    return written;
}

} // namespace orvo::zip
