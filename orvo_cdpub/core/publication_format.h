#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <memory>

namespace orvo {
class DbTransaction;
}

// The layout of a publication directory, shared by the publisher that writes it and the viewer
// that reads it: two SQLite files, folders.db and pages.db, each holding one table of that name,
// and one directory per published folder holding the files of its pages.
namespace orvo::publication {

inline constexpr char kFoldersFile[] = "folders.db";
inline constexpr char kPagesFile[] = "pages.db";
inline constexpr char kFoldersTable[] = "folders";
inline constexpr char kPagesTable[] = "pages";

// What a reader takes from a publication, which may come from anyone: more folders, more pages in
// one folder, deeper nesting or a longer read than these are refused. Each is far beyond what a
// publication of real folders needs, and well within what a tree view and memory bear.
inline constexpr int kMaxFolders = 100000;
inline constexpr int kMaxPagesPerFolder = 100000;
inline constexpr int kMaxFolderDepth = 256;
inline constexpr std::chrono::milliseconds kReadTimeLimit{20000};

// Columns of folders.db, in table order.
namespace folder_col {
inline constexpr char ID[] = "ID";
inline constexpr char ParentID[] = "ParentID";
inline constexpr char OrvName[] = "OrvName";
inline constexpr char Keywords[] = "Keywords";
inline constexpr char Description[] = "Description";
inline constexpr char Date1[] = "Date1";
inline constexpr char UserDate1[] = "UserDate1";
} // namespace folder_col

// Columns of pages.db, in table order.
namespace page_col {
inline constexpr char PageID[] = "PageID";
inline constexpr char FolderID[] = "FolderID";
inline constexpr char LinkPageID[] = "LinkPageID";
inline constexpr char OrvName[] = "OrvName";
inline constexpr char FileName[] = "FileName";
inline constexpr char Keywords[] = "Keywords";
inline constexpr char Description[] = "Description";
inline constexpr char Date1[] = "Date1";
inline constexpr char UserDate1[] = "UserDate1";
} // namespace page_col

struct FolderRecord {
    int id = 0;
    int parentId = 0; // 0 for a drawer
    QString name;
    QString keywords;
    QString description;
    QDateTime date1;
    QDateTime userDate1;
    bool operator==(const FolderRecord&) const = default;
};

struct PageRecord {
    int pageId = 0;
    int folderId = 0;
    int linkPageId = 0;
    QString name;
    QString fileName; // the document's stored file name
    QString keywords;
    QString description;
    QDateTime date1;
    QDateTime userDate1;
    bool operator==(const PageRecord&) const = default;
};

// "D" and the folder ID in 8 decimal digits: the directory of a folder's files.
QString folderDirName(int folderId);

// The file name a page is published under: the stored name's last path component with unsafe
// characters removed, without its last extension, "~", the page ID and the extension; an image
// takes ".JPG" instead of its own. The result is always one plain file name, so no stored name
// can place a file outside its folder's directory.
QString publishedFileName(const QString& storedName, int pageId, bool image);

// The file of a published page inside the publication directory `dir`.
QString publishedFilePath(const QString& dir, int folderId, const QString& storedName, int pageId,
                          bool image);

// One publication's two tables, each on a connection of its own that closes with this object.
// Use it on one thread.
class Publication {
public:
    // `readLimit`: how long each read (openReadOnly, readFolders, readPages) may take.
    explicit Publication(std::chrono::milliseconds readLimit = kReadTimeLimit);
    ~Publication();
    Publication(const Publication&) = delete;
    Publication& operator=(const Publication&) = delete;

    // Starts new, empty tables for `dir` and opens them for appending. They are written beside
    // the tables already there, which stay as they are until commit().
    bool create(const QString& dir, QString* error);
    // Completes the tables begun by create() and puts them in place of folders.db and pages.db.
    bool commit(QString* error);
    // Opens the tables of `dir` without ever writing to them (the directory may be on read-only
    // media) and checks them: both files there, each an undamaged file of plain tables (no view,
    // trigger, virtual table or computed column) with every column above. False with a message
    // fit for the user.
    bool openReadOnly(const QString& dir, QString* error);
    // Closes the tables; tables begun by create() and not committed are thrown away.
    void close();
    bool isOpen() const;
    const QString& directory() const { return m_dir; }

    bool appendFolder(const FolderRecord& folder, QString* error = nullptr);
    bool appendPage(const PageRecord& page, QString* error = nullptr);

    // All folders, in table order (at most kMaxFolders).
    bool readFolders(QList<FolderRecord>* folders, QString* error = nullptr) const;
    // The pages of one folder, in table order (at most kMaxPagesPerFolder).
    bool readPages(int folderId, QList<PageRecord>* pages, QString* error = nullptr) const;

private:
    QSqlDatabase folders() const;
    QSqlDatabase pages() const;
    // Starts the time allowed for one read.
    void startRead() const;
    // The message for a read of `file` that failed with `sqlError`; one that ran out of time says so.
    QString readError(const QString& file, const QString& sqlError) const;

    QString m_dir;
    QString m_foldersConnection, m_pagesConnection;
    // Each new table's one transaction, from create() to commit().
    std::unique_ptr<DbTransaction> m_foldersWrite, m_pagesWrite;
    bool m_open = false;
    bool m_writing = false; // tables begun by create(), not yet committed
    std::chrono::milliseconds m_readLimit;
    mutable QDeadlineTimer m_deadline; // of the read in progress, watched by SQLite's progress handler
};

} // namespace orvo::publication
