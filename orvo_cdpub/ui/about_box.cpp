/*
 * Shows a modal box with three centred labels stacked top to bottom: the program's logo, name and
 * version. The labels pass mouse presses through, so a press anywhere reaches the dialog's own
 * handler.
 */
#include "about_box.h"

#include "form_helpers.h"
#include "theme_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("TAboutBox");
    setTag(this, 0);
    setWindowTitle("About");
    auto* layout = new QVBoxLayout(this);
    auto* logo = tagged(new QLabel(this), 0);
    logo->setObjectName("ProgramIcon");
    logo->setPixmap(themeIcon("folder-publicshare", "CD").pixmap(64, 64));
    auto* product = tagged(new QLabel("Orvo CD Publisher", this), 0);
    product->setObjectName("ProductName");
    auto* version = tagged(new QLabel("Version 1.0", this), 0);
    version->setObjectName("Version");
    for (QLabel* l : {logo, product, version}) {
        l->setAlignment(Qt::AlignCenter);
        // The labels let the click through to the box, which closes on it.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(l);
    }
}

// Accepting closes the box and ends a running exec() with Accepted.
void TAboutBox::mousePressEvent(QMouseEvent*) {
    accept();
}

} // namespace orvo
