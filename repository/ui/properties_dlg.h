#pragma once

#include "page_ref.h"
#include "properties.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;

namespace orvo {

class DbEngine;

// "Properties": the date, name, description and keywords of the open folder, of the highlighted
// page, or of several highlighted pages at once, whose names it can number in a series. A tool
// window on top of the main window that follows the explorer's selection without blocking it.
class TPropDlg : public QDialog {
    Q_OBJECT
public:
    TPropDlg(DbEngine& db, QWidget* parent = nullptr);

    void FolderProp(int folderId);
    void PageProp(int pageId);
    // The highlighted pages, in list order; the user may drag them into another order.
    void GroupProp(const QVector<PageRef>& pages);

    void btnApplyClick();
    void btnOkClick();

    enum class Shown { Folder, Page, Group };
    Shown shown() const;

Q_SIGNALS:
    // A folder or page got a new name; the tree or the list shows it.
    void folderRenamed(int folderId, const QString& name);
    void pageRenamed(int pageId, const QString& name);
    // The page shown was deleted meanwhile: nothing was written.
    void pageGone(int pageId);
    // The group's pages changed; the open folder is to be listed again.
    void groupChanged();
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Fields {
        QLineEdit* date;
        QLineEdit* name;
        QLineEdit* description;
        QPlainTextEdit* keywords;
        ObjectProps stored; // as read: a field left as shown writes this back
    };
    QWidget* fieldsPage(const char* prefix, Fields* fields);
    void fill(Fields& fields, const std::optional<ObjectProps>& props);
    bool apply();
    // The date field read as a date; a text that is no date stops the apply with a message.
    bool readDate(QLineEdit* field, QDate* date);

    DbEngine& m_db;
    QStackedWidget* m_pages;
    Fields m_folder{}, m_page{};
    int m_folderId = -1, m_pageId = -1;
    QListWidget* lbGroup;
    QCheckBox* m_useDate;
    QCheckBox* m_useName;
    QCheckBox* m_useDescription;
    QCheckBox* m_useKeywords;
    QLineEdit* m_groupDate;
    QLineEdit* m_groupName;
    QLineEdit* edtgStart;
    QLineEdit* edtgInc;
    QLineEdit* m_groupDescription;
    QPlainTextEdit* m_groupKeywords;
};

} // namespace orvo
