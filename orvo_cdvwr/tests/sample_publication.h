#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace orvo::cdvwr::test {

// A small publication written through the publisher's format library:
//   Archive (1) > Letters (12) > 2026 (123), and Stray (9) whose parent was not published.
// Folder 123 holds one page of every viewer type, in an order that is not alphabetical, with a
// picture published as JPEG and one page whose file is missing (as after a cancelled
// publication); folder 12 holds one picture.
struct SamplePage {
    int pageId;
    QString name;
    QString storedName;
    QString file;   // the published file's name in the folder's directory, empty when none was written
    QString viewer; // object name of the viewer page that shows it
};

inline constexpr int kDrawer = 1;
inline constexpr int kFolder = 12;
inline constexpr int kSubFolder = 123;

QList<SamplePage> samplePages();
void writeSamplePublication(const QString& dir);
// A publication of `depth` folders, each inside the one before ("Level 1" the drawer), and no pages.
void writeFolderChain(const QString& dir, int depth);

// Every file below `dir`, hidden ones included, by its relative path, with its bytes.
QMap<QString, QByteArray> snapshot(const QString& dir);
// Copies a directory tree.
bool copyTree(const QString& from, const QString& to);
// Takes the write permission from every file and directory below `dir` (and `dir` itself), or gives it back.
void setTreeWritable(const QString& dir, bool writable);

} // namespace orvo::cdvwr::test
