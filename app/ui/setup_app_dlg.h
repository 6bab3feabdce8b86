#pragma once

#include "app_settings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTreeWidget;

namespace orvo {

struct AppContext;
class SetupCaptureTab;

// The application set-up dialog: every setting of the workstation's settings table, with samples
// that follow the choices at once, and the language options of the configuration file.
class TSetupAppDlg : public QDialog {
    Q_OBJECT
public:
    // `dumpGui` runs behind the "Dump GUI" button, which shows only with [DEBUG] DEBUG=1.
    TSetupAppDlg(AppContext& ctx, std::function<void()> dumpGui, QWidget* parent = nullptr);

public Q_SLOTS:
    void btnOkClick();

private:
    QWidget* createApplicationTab();
    QWidget* createFoldersTab();
    QWidget* createFilesTab();
    QWidget* createViewerTab();
    QWidget* createIconsTab();
    QWidget* createJpegTab();
    QWidget* createGuiTab();
    QWidget* createOcrGroup(QWidget* page);
    // Where the plug-ins are loaded from.
    QGroupBox* createPluginsGroup(QWidget* page);
    // How long the trash keeps deletions; only an administrator may change it.
    QGroupBox* createTrashGroup(QWidget* page);
    // Sets every control from the record read from the table.
    void showSettings();
    // The record the controls describe; what they do not show is kept from `m_settings`.
    AppSettings chosenSettings() const;
    void chooseFont(QWidget* sample);
    void chooseColor(QWidget* sample, QPalette::ColorRole role);

    AppContext& m_ctx;
    std::function<void()> m_dumpGui;
    AppSettings m_settings;
    QTabWidget* m_tabs = nullptr;
    QCheckBox *cbShowHints, *cbShowStatusBar, *cbLowCase, *cbConfirmDelete, *cbConfirmDrawerDelete;
    QRadioButton *rbMaximize, *rbSaveOnExit;
    QTreeWidget* tvSample;
    QRadioButton *rbDSingle, *rbDDouble;
    QCheckBox *cbDEdit, *cbDExpand, *cbDEmpty;
    QListWidget* lvSample;
    QRadioButton *rbFSingle, *rbFDouble, *rbLarge, *rbMedium, *rbSmall;
    QCheckBox *cbFEdit, *cbFShowText;
    QFrame* pnlViewerSample;
    QLineEdit *edtMinZoom, *edtMaxZoom, *edtDefZoom;
    QLineEdit *edtIVS1, *edtIHS1, *edtIVS2, *edtIHS2;
    QComboBox* cbIconSize;
    QSlider* tbJPEG;
    QLabel* lblJPEGValue;
    QCheckBox *cbStartLocal, *cbFlip;
    QLineEdit* edtOcrLanguages;
    QLineEdit* edtPluginDir;
    QLineEdit* edtTrashDays;
    int m_trashDays = 0; // as read from the database
    SetupCaptureTab* m_capture = nullptr;
    // The languages the installed OCR program reads; empty when it is not installed.
    QStringList m_ocrInstalled;
};

} // namespace orvo
