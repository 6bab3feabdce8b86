/*
 * Keeps, in a JSON array file inside a watched directory, the depot ID and stat state of each file
 * being stored, keyed by bare file name. load() runs first: it refuses an oversized or damaged
 * journal and keeps only entries whose file still exists. note() and forget() change the in-memory
 * hash and rewrite the whole file through save(). notedDocument() gives the ID only while the
 * file's current state still matches the one noted.
 */
#include "import_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace orvo {

namespace {

// Far more than the few files a run can leave noted; a journal beyond it is not ours.
constexpr qint64 kJournalLimit = 16 * 1024 * 1024;

// The seven fields as space-separated numbers in a fixed order, which stateFromText reads back in
// the same order.
QString stateText(const FileState& s) {
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(s.device)
        .arg(s.inode)
        .arg(s.size)
        .arg(s.modifiedSeconds)
        .arg(s.modifiedNanoseconds)
        .arg(s.changedSeconds)
        .arg(s.changedNanoseconds);
}

// Anything but exactly seven parts, or any part that is not a number, gives no state, so load
// treats the entry as damaged.
std::optional<FileState> stateFromText(const QString& text) {
    const QStringList parts = text.split(' ');
    if (parts.size() != 7)
        return std::nullopt;
    bool ok[7] = {};
    FileState s{parts[0].toULongLong(&ok[0]), parts[1].toULongLong(&ok[1]), parts[2].toLongLong(&ok[2]),
                parts[3].toLongLong(&ok[3]),  parts[4].toLongLong(&ok[4]),  parts[5].toLongLong(&ok[5]),
                parts[6].toLongLong(&ok[6])};
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) ? std::optional(s)
                                                                               : std::nullopt;
}

} // namespace

ImportJournal::ImportJournal(const QString& directory)
    : m_dir(directory), m_file(QDir(directory).filePath(QStringLiteral(".orvo_import.journal"))) {}

// Entries are cleared first, so a failed load keeps none from before; a missing journal counts as
// empty, not as an error.
bool ImportJournal::load(QString* error) {
    m_entries.clear();
    QFile file(m_file);
    if (!file.exists())
        return true;
    // error must be non-null whenever the journal exists.
    const auto unreadable = [&](const QString& why) {
        *error = m_file + ": " + why;
        return false;
    };
    if (file.size() > kJournalLimit)
        return unreadable(QStringLiteral("too large to be this program's journal"));
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    // An empty or broken file fails here, and parse's message says why.
    if (!doc.isArray())
        return unreadable(QStringLiteral("damaged: ") + parse.errorString());
    for (const QJsonValue& value : doc.array()) {
        // A value that is not an object becomes an empty object and so fails the check below.
        const QJsonObject o = value.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        const int depotId = o.value(QStringLiteral("document")).toInt();
        const std::optional<FileState> state = stateFromText(o.value(QStringLiteral("state")).toString());
        // One bad entry refuses the whole journal rather than being skipped.
        if (name.isEmpty() || depotId <= 0 || !state)
            return unreadable(QStringLiteral("damaged: an entry is incomplete"));
        // Entries for files that are gone are dropped here and vanish from the file at the next
        // save.
        if (QFileInfo::exists(QDir(m_dir).filePath(name)))
            m_entries.insert(name, {depotId, *state});
    }
    return true;
}

bool ImportJournal::note(const QString& path, int depotId) {
    const std::optional<FileState> state = fileState(path);
    if (!state)
        return false;
    // Keyed by file name alone, so a path in another directory with the same name hits the same
    // entry.
    m_entries.insert(QFileInfo(path).fileName(), {depotId, *state});
    return save();
}

void ImportJournal::forget(const QString& path) {
    // Nothing is written when the file was not noted.
    if (m_entries.remove(QFileInfo(path).fileName()))
        save();
}

int ImportJournal::notedDocument(const QString& path) const {
    const auto it = m_entries.constFind(QFileInfo(path).fileName());
    // A file replaced or rewritten under the same name differs in inode, size or times, and gets
    // 0.
    return it != m_entries.cend() && fileState(path) == it->state ? it->depotId : 0;
}

bool ImportJournal::save() const {
    // No journal is kept once it is empty; true when no file is left.
    if (m_entries.isEmpty())
        return !QFile::exists(m_file) || QFile::remove(m_file);
    QJsonArray entries;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        entries.append(QJsonObject{{QStringLiteral("name"), it.key()},
                                   {QStringLiteral("document"), it->depotId},
                                   {QStringLiteral("state"), stateText(it->state)}});
    // QSaveFile replaces the journal only on commit, so a failed write leaves the previous one
    // whole.
    QSaveFile file(m_file);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(entries).toJson()) >= 0 &&
           file.commit();
}

} // namespace orvo
