/*
 * Implements IniFile on top of a fresh read of the file's bytes for every call. Lookups by key go
 * through a per-path cached index, which is rebuilt whenever the bytes differ from those it was
 * made from. sections, keys and readSection decode the file line by line instead. A write reads
 * the raw lines, replaces or inserts a single line and writes the whole list through QSaveFile,
 * leaving every other line's bytes as they were. Each line is decoded as UTF-8, falling back to
 * Latin-1 when it is not valid UTF-8.
 */
#include "ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>
#include <memory>

Q_LOGGING_CATEGORY(lcIni, "orvo.ini")

namespace orvo {

namespace {

// Anything after the first ']' is ignored, so "[A] x" is section A.
bool isSectionLine(const QString& trimmed) {
    return trimmed.startsWith('[') && trimmed.contains(']');
}

QString sectionName(const QString& trimmed) {
    return trimmed.mid(1, trimmed.indexOf(']') - 1).trimmed();
}

bool isComment(const QString& trimmed) {
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

// Splits "key = value" into its parts; false for lines that are no assignment.
bool splitAssignment(const QString& line, QString* key, QString* value) {
    const int eq = line.indexOf('=');
    // No '=' at all, or '=' as the first character, means the line is not an assignment.
    if (eq <= 0)
        return false;
    *key = line.left(eq).trimmed();
    QString v = line.mid(eq + 1).trimmed();
    // One pair of matching quotes is stripped, so "\"a b\"" becomes a b; a lone quote character
    // stays, since at least two characters are required.
    if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) || (v.startsWith('\'') && v.endsWith('\''))))
        v = v.mid(1, v.size() - 2);
    *value = v;
    return !key->isEmpty();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Examples: "$1F" gives 31, "0x10" gives 16, "12" gives 12, and "abc" or "" give def. Hex digits
// are read as unsigned and cast, so "$FFFFFFFF" gives -1.
int iniToInt(const QString& text, int def) {
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.startsWith('$'))
        v = static_cast<int>(t.mid(1).toUInt(&ok, 16));
    else if (t.startsWith("0x", Qt::CaseInsensitive))
        v = static_cast<int>(t.mid(2).toUInt(&ok, 16));
    else
        v = t.toInt(&ok, 10);
    return ok ? v : def;
}

IniFile::IniFile(QString path, bool holdsSecrets) : m_path(std::move(path)), m_holdsSecrets(holdsSecrets) {}

bool IniFile::exists() const {
    return QFileInfo::exists(m_path);
}

namespace {

// A line as text: UTF-8 when it is valid UTF-8, else the single-byte code page the file was
// written in (Latin-1), so that every byte keeps a meaning.
QString decodeLine(const QByteArray& raw) {
    // A stateless decoder for each line means a bad byte in one line does not change how the other
    // lines decode.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (utf8.hasError())
        text = QString::fromLatin1(raw);
    // Splitting on '\n' leaves the '\r' of a CRLF line, which is dropped here.
    if (text.endsWith('\r'))
        text.chop(1);
    // Removes a byte-order mark, which in practice only the first line carries.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

bool IniFile::readable(QString* error) const {
    QFile f(m_path);
    // A missing file counts as readable: reads then give the defaults, and a write creates the
    // file.
    if (!f.exists() || f.open(QIODevice::ReadOnly))
        return true;
    if (error)
        *error = f.errorString();
    return false;
}

std::optional<QByteArray> IniFile::readBytes() const {
    QFile f(m_path);
    // Returns empty bytes for an absent file and nullopt for an unreadable one; writeString relies
    // on this difference to refuse overwriting a file it could not read.
    if (!f.exists())
        return QByteArray();
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcIni) << "cannot read" << m_path << f.errorString();
        return std::nullopt;
    }
    return f.readAll();
}

std::optional<QList<QByteArray>> IniFile::readRawLines() const {
    const auto bytes = readBytes();
    if (!bytes)
        return std::nullopt;
    QList<QByteArray> lines = bytes->split('\n');
    // A file ending in '\n' would otherwise give an extra empty line, which writeLines would write
    // back as an extra blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

// Per section, the first value of each key, both names case-folded: what readString finds.
using KeyIndex = QHash<QString, QHash<QString, QString>>;

KeyIndex indexOf(const QByteArray& bytes) {
    KeyIndex index;
    // Lines before the first section header are ignored, because no section has been selected yet.
    QHash<QString, QString>* section = nullptr;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString t = decodeLine(raw).trimmed();
        if (isSectionLine(t)) {
            // Repeated headers of a section share one entry, so the keys of both parts are merged
            // and the first value of each key wins.
            section = &index[sectionName(t).toCaseFolded()];
            continue;
        }
        QString k, v;
        // The first of a repeated key stays.
        if (section && !isComment(t) && splitAssignment(t, &k, &v) && !section->contains(k.toCaseFolded()))
            section->insert(k.toCaseFolded(), v);
    }
    return index;
}

// Parsing, not reading, is what a lookup costs: the message catalog takes a tenth of a millisecond
// to parse, many times per window. The index of each file is kept with the bytes it was made from
// and made again whenever the file's bytes differ, so every read still sees the file as it is now.
std::shared_ptr<const KeyIndex> cachedIndex(const QString& path, const QByteArray& bytes) {
    struct Entry {
        QByteArray bytes;
        std::shared_ptr<const KeyIndex> index;
    };
    static QMutex mutex;
    static QHash<QString, Entry> cache;
    constexpr int kFilesKept = 32;
    const QMutexLocker lock(&mutex);
    // A hit needs bytes identical to those the index was made from; comparing the bytes costs less
    // than parsing them.
    if (const auto it = cache.constFind(path); it != cache.cend() && it->bytes == bytes)
        return it->index;
    if (cache.size() >= kFilesKept)
        cache.clear();
    // The shared_ptr lets a caller keep using an index after the cache has replaced or dropped it.
    auto index = std::make_shared<const KeyIndex>(indexOf(bytes));
    cache.insert(path, {bytes, index});
    return index;
}

} // namespace

QStringList IniFile::readLines() const {
    QStringList lines;
    // An unreadable file gives no lines, the same as an absent one.
    for (const QByteArray& raw : readRawLines().value_or(QList<QByteArray>()))
        lines << decodeLine(raw);
    return lines;
}

bool IniFile::writeLines(const QList<QByteArray>& lines) {
    // Creates the file's directory first, so a first write to a new configuration directory
    // succeeds.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a reader
    // sees either the old file or the new one, never a partly written file.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        qCWarning(lcIni) << "cannot write" << m_path << f.errorString();
        return false;
    }
    // For a file holding secrets, the permissions are set on the open file before any line is
    // written, and set again on the final path after commit.
    if (m_holdsSecrets)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QByteArray& line : lines)
        f.write(line + '\n');
    if (!f.commit()) {
        qCWarning(lcIni) << "cannot write" << m_path << f.errorString();
        return false;
    }
    if (m_holdsSecrets)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const auto index = cachedIndex(m_path, readBytes().value_or(QByteArray()));
    const auto found = index->constFind(section.toCaseFolded());
    // An unreadable file is parsed as empty bytes, so every lookup then returns def.
    return found == index->cend() ? def : found->value(key.toCaseFolded(), def);
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    // Comparing against this marker instead of an empty default lets a key that is present with an
    // empty value still count as present.
    const QString marker = QStringLiteral("\x01missing\x01");
    return readString(section, key, marker) != marker;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    // The default goes in as its decimal text, so a missing key parses back to def; a value
    // present but not numeric also gives def.
    return iniToInt(readString(section, key, QString::number(def)), def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // Any nonzero number is true; a word such as "yes" is not numeric and gives the default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const QString& line : readLines()) {
        const QString t = line.trimmed();
        if (isSectionLine(t)) {
            const QString name = sectionName(t);
            // The first spelling of a section name is kept, and later headers differing only in
            // case are skipped.
            if (!out.contains(name, Qt::CaseInsensitive))
                out << name;
        }
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    bool inSection = false;
    for (const QString& line : readLines()) {
        const QString t = line.trimmed();
        if (isSectionLine(t)) {
            inSection = sameName(sectionName(t), section);
            continue;
        }
        QString k, v;
        if (inSection && !isComment(t) && splitAssignment(t, &k, &v) && !out.contains(k, Qt::CaseInsensitive))
            out << k;
    }
    return out;
}

QHash<QString, QString> IniFile::readSection(const QString& section) const {
    QHash<QString, QString> out;
    bool inSection = false;
    for (const QString& line : readLines()) {
        const QString t = line.trimmed();
        if (isSectionLine(t)) {
            inSection = sameName(sectionName(t), section);
            continue;
        }
        QString k, v;
        if (inSection && !isComment(t) && splitAssignment(t, &k, &v) && !out.contains(k.toLower()))
            out.insert(k.toLower(), v);
    }
    return out;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // A file that cannot be read is never replaced: what it holds would be lost.
    const auto raw = readRawLines();
    if (!raw)
        return false;
    QList<QByteArray> lines = *raw;
    // Only the line written is new; every other line keeps its bytes, whatever their encoding.
    const QByteArray eol = !lines.isEmpty() && lines.first().endsWith('\r') ? "\r" : "";
    auto encoded = [&eol](const QString& text) { return text.toUtf8() + eol; };
    int sectionStart = -1; // index of the first matching section header
    int insertAt = -1;     // after the last non-blank line of that section
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = decodeLine(lines[i]).trimmed();
        if (isSectionLine(t)) {
            inSection = sameName(sectionName(t), section);
            // Only the first matching header sets sectionStart, but later repeats of the section
            // are still searched for the key and still move insertAt.
            if (inSection && sectionStart < 0) {
                sectionStart = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        QString k, v;
        if (!isComment(t) && splitAssignment(t, &k, &v) && sameName(k, key)) {
            // The key keeps its spelling in the file, but the line is rebuilt as key=value, losing
            // its original spacing and quotes.
            lines[i] = encoded(k + '=' + value);
            // Only the first matching key is replaced; a later duplicate of it stays unchanged.
            return writeLines(lines);
        }
        if (!t.isEmpty() && sectionStart >= 0 && i >= sectionStart)
            insertAt = i + 1;
    }
    // A new key goes after the section's last non-blank line. For example, writing A/y to "[A]",
    // "x=1", "", "[B]" inserts at index 2, so the blank line still separates the two sections.
    if (sectionStart >= 0) {
        lines.insert(insertAt, encoded(key + '=' + value));
    } else {
        // A blank line (empty, or "\r" in a CRLF file) is added before a new section unless the
        // file already ends with one.
        if (!lines.isEmpty() && !decodeLine(lines.last()).trimmed().isEmpty())
            lines << eol;
        lines << encoded('[' + section + ']') << encoded(key + '=' + value);
    }
    return writeLines(lines);
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace orvo
