#pragma once

#include "hand_out_file.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QLineEdit;

namespace orvo {

// A collected picture to export: the file, and the page it came from.
struct ExportItem {
    HandOutFile file;
    int pageId = 0;
    QString name;
};

// "Export": the checked pages' pictures written into a directory in one chosen format.
class TExportDlg : public QDialog {
    Q_OBJECT
public:
    // `exported` hears of every file written (the audit record); `jpegQuality` is the setting.
    TExportDlg(QList<ExportItem> items, int jpegQuality,
               std::function<void(const ExportItem&, const QString& target)> exported,
               QWidget* parent = nullptr);

    // The default export directory: Orvo_Export in the home directory.
    static QString defaultDirectory();

    void btnPickDirClick();
    void btnExportClick();
    // Creates the directory with its parents; message 33 when it still cannot be used.
    bool CheckOutputDir();
    // Exports every item in the chosen format; the pictures that could not be written are named
    // afterwards. False, with nothing exported, when the directory cannot be used.
    bool ExportGraphicsFiles();

    QString caption() const;

private:
    QList<ExportItem> m_items;
    int m_quality;
    std::function<void(const ExportItem&, const QString&)> m_exported;
    QButtonGroup* m_formats;
    QLineEdit* edtExportDir;
};

} // namespace orvo
