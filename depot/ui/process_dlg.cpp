/*
 * Hands the given files out into the Process directory when the dialog is built, and lists that
 * directory's files in a view from which copies are dragged. A label names the directory. Open
 * Folder passes it to the injected opener; when there is no opener or the opener reports failure,
 * the label switches to message 246 with the same path.
 */
#include "process_dlg.h"

#include "directory_list_model.h"
#include "form_helpers.h"
#include "message_catalog.h"
#include "process_queue.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

TProcessDlg::TProcessDlg(const QVector<HandOutFile>& files, const QString& processDir, QWidget* parent,
                         FolderOpener openFolder)
    : QDialog(parent), m_dir(processDir), m_openFolder(std::move(openFolder)) {
    setObjectName("TProcessDlg");
    setTag(this, 10000);
    setWindowTitle(tr("Process Files"));
    WaitCursor wait;
    // The copies are written while the wait cursor object is alive, before any widget exists; the
    // list handOutFiles returns is what written() gives back.
    m_written = handOutFiles(files, processDir);
    auto* model = new DirectoryListModel(this);
    // Only files are listed, so subdirectories of the Process directory stay out of the view.
    model->fileSystem()->setFilter(QDir::Files);
    model->setDirectory(processDir);
    auto* list = new QListView(this);
    list->setObjectName("FileList");
    list->setModel(model);
    // Extended selection lets several copies be dragged out in one go.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The copies are there to be dragged into other programs.
    list->setDragEnabled(true);
    // Drag-only means nothing can be dropped into the directory through this view.
    list->setDragDropMode(QAbstractItemView::DragOnly);
    // A drag offers a copy by default, so the receiving program does not take the file out of the
    // Process directory.
    list->setDefaultDropAction(Qt::CopyAction);
    // The Process directory lies inside the hidden data root: the dialog says where.
    m_where = tagged(new QLabel(GetResString(244).arg(QDir::toNativeSeparators(processDir)), this), 0);
    m_where->setObjectName("lblWhere");
    m_where->setWordWrap(true);
    // Selectable text lets the user copy the path out of the label.
    m_where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* open = tagged(new QPushButton(tr("&Open Folder"), this), 30200);
    open->setObjectName("btnOpenFolder");
    connect(open, &QPushButton::clicked, this, &TProcessDlg::btnOpenFolderClick);
    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName("btnClose");
    setTag(close, 10001);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_where);
    layout->addWidget(list);
    layout->addLayout(buttons);
    resize(480, 360);
}

void TProcessDlg::btnOpenFolderClick() {
    // An empty opener (the default argument) is treated like one that returned false.
    if (!m_openFolder || !m_openFolder(m_dir))
        m_where->setText(GetResString(246).arg(QDir::toNativeSeparators(m_dir)));
}

} // namespace orvo
