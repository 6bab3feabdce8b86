#pragma once

#include <QDialog>

namespace orvo::cdvwr {

// The About box: the product's name, its emblem and the version; a click anywhere closes it.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // "Version" and the first two parts of the program's version number.
    static QString versionText();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace orvo::cdvwr
