#pragma once

#include <QString>
#include <QStringList>

namespace orvo {

// The files scanned while a scan dialog is open, kept in a text file with one full path a line
// so that other programs (and plug-ins) can pick them up.
class ScanList {
public:
    // ~/ORVO_ScanList.TXT
    static QString defaultPath();

    explicit ScanList(QString path = defaultPath()) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    const QStringList& files() const { return m_files; }

    void clear() { m_files.clear(); }
    void append(const QString& file) { m_files << file; }
    // Puts `files` where the first of `old` was listed (at the end when none was) and takes every
    // entry of `old` out: a batch's page files become its documents.
    void replace(const QStringList& old, const QStringList& files);

    // Replaces the file with the list. A failure is logged and returned, never shown: the scans
    // themselves are on disk whatever happens to the list.
    bool save() const;

private:
    QString m_path;
    QStringList m_files;
};

} // namespace orvo
