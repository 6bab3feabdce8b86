#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <utility>

namespace orvo {

// The mark of a document being stored from this data root: a file named after its depot ID in the
// root's "Storing" directory, locked for as long as the storing process holds it. The transfer
// library commits the content before the rows that complete the document; a store killed between
// the two leaves its mark unlocked, and the next start takes the content away at once. Other
// workstations mark their stores in their own data roots, so a store in progress there is never
// taken for a killed one.
class StoreMark {
public:
    // Marks the store of `depotId`; nothing, with *error, when the mark cannot be made.
    static std::shared_ptr<StoreMark> place(const QString& dataRoot, int depotId, QString* error = nullptr);
    // The marks no process holds any more, each now held by the caller, with their depot IDs.
    static QList<std::pair<int, std::shared_ptr<StoreMark>>> abandoned(const QString& dataRoot);

    StoreMark(const StoreMark&) = delete;
    StoreMark& operator=(const StoreMark&) = delete;
    // Lets the mark go but leaves its file: only a finished store takes its mark away.
    ~StoreMark();
    // The document's rows are complete, or known to be gone: the mark is taken away.
    void finish();

private:
    StoreMark(QString path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    QString m_path;
    int m_fd;
};

} // namespace orvo
