#include "process_dlg.h"

#include "directory_list_model.h"
#include "form_helpers.h"
#include "process_queue.h"

#include <QFileSystemModel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

TProcessDlg::TProcessDlg(const QVector<HandOutFile>& files, const QString& processDir, QWidget* parent)
    : QDialog(parent) {
    setObjectName("TProcessDlg");
    setTag(this, 10000);
    setWindowTitle(tr("Process Files"));
    WaitCursor wait;
    handOutFiles(files, processDir);
    auto* model = new DirectoryListModel(this);
    model->fileSystem()->setFilter(QDir::Files);
    model->setDirectory(processDir);
    auto* list = new QListView(this);
    list->setObjectName("FileList");
    list->setModel(model);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The copies are there to be dragged into other programs.
    list->setDragEnabled(true);
    list->setDragDropMode(QAbstractItemView::DragOnly);
    list->setDefaultDropAction(Qt::CopyAction);
    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName("btnClose");
    setTag(close, 10001);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(480, 360);
}

} // namespace orvo
