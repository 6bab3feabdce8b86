#pragma once

#include "sane_session.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QScrollArea;

namespace orvo {

// The scanner's own settings before a scan (mode, resolution, source, scan area, ...), built from
// the options the open scanner describes. Every change goes to the scanner at once, so what the
// dialog shows is always what the scanner will do. Accepting it starts the scan.
class TScanOptionsDlg : public QDialog {
    Q_OBJECT
public:
    TScanOptionsDlg(SaneSession& session, QWidget* parent = nullptr);

    QCheckBox* cbAdvanced;
    QPushButton* btnStart;
    QPushButton* btnCancel;

private:
    void buildOptions();
    QWidget* editorFor(const ScanOption& o, QWidget* parent);
    void apply(const ScanOption& o, const QVariant& value);

    SaneSession& m_session;
    QScrollArea* m_area;
};

} // namespace orvo
