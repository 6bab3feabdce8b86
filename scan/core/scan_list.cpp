/*
 * Keeps the ordered list of scanned files in memory. replace() swaps a batch's page files for its
 * documents in place, and save() writes the whole list to m_path.
 */
#include "scan_list.h"

#include "scan_state.h"

#include <QDir>
#include <QSaveFile>

namespace orvo {

QString ScanList::defaultPath() {
    return QDir::home().filePath(QStringLiteral("ORVO_ScanList.TXT"));
}

void ScanList::replace(const QStringList& old, const QStringList& files) {
    // at ends as the smallest index of any old entry, or the list size when none is listed.
    // Example: list [a,b,c], old [b,c], files [D] gives at 1 and the kept list [a,D].
    qsizetype at = m_files.size();
    for (const QString& file : old) {
        const qsizetype i = m_files.indexOf(file);
        if (i >= 0)
            at = std::min(at, i);
    }
    QStringList kept;
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (i == at)
            kept << files;
        if (!old.contains(m_files[i]))
            kept << m_files[i];
    }
    if (at == m_files.size())
        kept << files;
    m_files = kept;
}

bool ScanList::save() const {
    if (m_path.isEmpty())
        return false;
    // Written aside and renamed, so a reader never sees half a list.
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        for (const QString& f : m_files)
            file.write(f.toUtf8() + '\n');
        if (file.commit())
            return true;
    }
    qCWarning(lcScan) << "scan list" << m_path << "not saved:" << file.errorString();
    return false;
}

} // namespace orvo
