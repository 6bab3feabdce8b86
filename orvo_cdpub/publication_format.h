#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The layout of a publication directory, shared by the publisher that writes it and the viewer
// that reads it: two SQLite files, folders.db and pages.db, each holding one table of that name,
// and one directory per published folder holding the files of its pages.
namespace orvo::publication {

inline constexpr char kFoldersFile[] = "folders.db";
inline constexpr char kPagesFile[] = "pages.db";
inline constexpr char kFoldersTable[] = "folders";
inline constexpr char kPagesTable[] = "pages";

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
    Publication();
    ~Publication();
    Publication(const Publication&) = delete;
    Publication& operator=(const Publication&) = delete;

    // Replaces folders.db and pages.db in `dir` with empty tables and opens them for appending.
    bool create(const QString& dir, QString* error);
    // Opens the tables of `dir` without ever writing to them (the directory may be on read-only
    // media) and checks them: both files there, each table readable, undamaged and holding every
    // column above. False with a message fit for the user.
    bool openReadOnly(const QString& dir, QString* error);
    void close();
    bool isOpen() const;
    const QString& directory() const { return m_dir; }

    bool appendFolder(const FolderRecord& folder, QString* error = nullptr);
    bool appendPage(const PageRecord& page, QString* error = nullptr);

    // All folders, in table order.
    bool readFolders(QList<FolderRecord>* folders, QString* error = nullptr) const;
    // The pages of one folder, in table order.
    bool readPages(int folderId, QList<PageRecord>* pages, QString* error = nullptr) const;

private:
    QSqlDatabase folders() const;
    QSqlDatabase pages() const;

    QString m_dir;
    QString m_foldersConnection, m_pagesConnection;
    bool m_open = false;
};

} // namespace orvo::publication
