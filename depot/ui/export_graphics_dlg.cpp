#include "export_graphics_dlg.h"

#include "form_helpers.h"
#include "message_box.h"
#include "picture_export.h"
#include "process_queue.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace orvo {

TExportDlg::TExportDlg(QList<ExportItem> items, int jpegQuality,
                       std::function<void(const ExportItem&, const QString&)> exported, QWidget* parent)
    : QDialog(parent), m_items(std::move(items)), m_quality(jpegQuality), m_exported(std::move(exported)) {
    setObjectName("TExportDlg");
    setTag(this, 2470);
    setWindowTitle(tr("Export"));
    auto* group = tagged(new QGroupBox(tr("Format"), this), 2471);
    auto* grid = new QGridLayout(group);
    m_formats = new QButtonGroup(this);
    int k = 0;
    for (const auto& f : pictureExport::kFormats) {
        auto* b = new QRadioButton(QString::fromLatin1(f.caption), group);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(k + 1));
        m_formats->addButton(b, f.code);
        grid->addWidget(b, k / 3, k % 3);
        b->setChecked(f.code == 21); // JPG
        ++k;
    }
    edtExportDir = new QLineEdit(defaultDirectory(), this);
    edtExportDir->setObjectName("edtExportDir");
    auto* pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName("btnPickDir");
    pick->setToolTip(tr("Choose the export directory"));
    pick->setAccessibleName(pick->toolTip());
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(taggedLabel(this, "lblExportDir", tr("Export &Directory"), 2472, edtExportDir));
    dirRow->addWidget(edtExportDir, 1);
    dirRow->addWidget(pick);
    auto* buttons = new QDialogButtonBox(this);
    auto* exportButton = tagged(buttons->addButton(tr("&Export"), QDialogButtonBox::AcceptRole), 2473);
    exportButton->setObjectName("btnExport");
    exportButton->setDefault(true);
    tagged(buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole), 2474)->setObjectName("btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(dirRow);
    layout->addWidget(buttons);
    connect(pick, &QPushButton::clicked, this, &TExportDlg::btnPickDirClick);
    connect(exportButton, &QPushButton::clicked, this, &TExportDlg::btnExportClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString TExportDlg::defaultDirectory() {
    return QDir::home().filePath(QStringLiteral("Orvo_Export"));
}

QString TExportDlg::caption() const {
    return m_formats->checkedButton()->text();
}

void TExportDlg::btnPickDirClick() {
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Export Directory"), edtExportDir->text());
    if (!dir.isEmpty())
        edtExportDir->setText(QDir::toNativeSeparators(dir));
}

bool TExportDlg::CheckOutputDir() {
    const QString dir = edtExportDir->text().trimmed();
    // The directory must exist and take files, not only look as if it did.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".orvo-export-XXXXXX")));
    if (!dir.isEmpty() && QDir().mkpath(dir) && probe.open())
        return true;
    catalogMessageBox(this, 33, QMessageBox::Critical);
    return false;
}

bool TExportDlg::ExportGraphicsFiles() {
    if (!CheckOutputDir())
        return false;
    WaitCursor wait;
    QStringList failed;
    // Pages that share a name ("scan.tif", "scan.jpg") are all written: a name this run has used
    // gets a number. A file left by an earlier run is replaced.
    QSet<QString> used;
    for (const ExportItem& item : std::as_const(m_items)) {
        const QString named =
            pictureExport::exportedFileName(edtExportDir->text().trimmed(), item.file.handOutName, caption());
        const QString target = freePath(QFileInfo(named).path(), QFileInfo(named).fileName(),
                                        [&used](const QString& path) { return used.contains(path); });
        QString error;
        if (pictureExport::exportPicture(item.file.path, target, caption(), m_quality, &error)) {
            used.insert(target);
            if (m_exported)
                m_exported(item, target);
        } else {
            failed << item.name + QStringLiteral(": ") + error;
        }
    }
    if (!failed.isEmpty())
        QMessageBox::warning(this, QStringLiteral("ORVO"),
                             tr("These pages could not be exported:") + QStringLiteral("\n\n") +
                                 failed.join(u'\n'));
    return true;
}

void TExportDlg::btnExportClick() {
    // An unusable directory leaves the dialog open for another one.
    if (ExportGraphicsFiles())
        accept();
}

} // namespace orvo
