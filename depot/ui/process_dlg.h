#pragma once

#include "hand_out_file.h"

#include <QDialog>

namespace orvo {

// "Process Files": the handed-out copies in the Process directory, to be dragged to other programs.
class TProcessDlg : public QDialog {
    Q_OBJECT
public:
    TProcessDlg(const QVector<HandOutFile>& files, const QString& processDir, QWidget* parent = nullptr);
};

} // namespace orvo
