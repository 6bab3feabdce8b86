#pragma once

#include <QDialog>

namespace orvo {

// The About box: the product's name, logo and version; a click anywhere closes it.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace orvo
