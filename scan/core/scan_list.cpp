#include "scan_list.h"

#include "scan_state.h"

#include <QDir>
#include <QSaveFile>

namespace orvo {

QString ScanList::defaultPath() {
    return QDir::home().filePath(QStringLiteral("ORVO_ScanList.TXT"));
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
