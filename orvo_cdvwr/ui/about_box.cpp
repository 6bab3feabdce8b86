/*
 * Builds the About dialog: an emblem painted at run time, the product name in a larger bold font
 * and a version line cut from the build's version string, stacked and centred in one column. A
 * mouse press anywhere on the dialog accepts it, which ends exec().
 */
#include "about_box.h"

#include "form_helpers.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orvo::cdvwr {

namespace {
// A stack of pages on blue: the emblem of the programs.
QPixmap emblem() {
    // A 96x96 blue square. Three 44x56 pages are drawn on it, each 10 pixels right of and 8 down
    // from the last, so the last one drawn lies on top.
    QPixmap pm(96, 96);
    pm.fill(QColor(30, 80, 140));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(20, 40, 70), 2));
        p.setBrush(QColor(250, 250, 245));
        p.drawRect(16 + i * 10, 12 + i * 8, 44, 56);
    }
    return pm;
}
} // namespace

QString TAboutBox::versionText() {
    // ORVO_VERSION must be a string literal. It is split on dots and at most two parts are kept:
    // "3.2.1" gives "Version 3.2", and a one-part "3" gives "Version 3".
    const QStringList parts = QStringLiteral(ORVO_VERSION).split(u'.');
    return QStringLiteral("Version ") + parts.mid(0, 2).join(u'.');
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("TAboutBox");
    setTag(this, 0);
    setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = tagged(new QLabel(this), 0);
    picture->setObjectName("ProgramIcon");
    picture->setPixmap(emblem());
    picture->setAlignment(Qt::AlignCenter);
    auto* name = tagged(new QLabel(QStringLiteral("Orvo Viewer"), this), 0);
    name->setObjectName("ProductName");
    QFont bold = name->font();
    bold.setBold(true);
    // 1.4 times the label's default point size.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    name->setFont(bold);
    name->setAlignment(Qt::AlignCenter);
    auto* version = tagged(new QLabel(versionText(), this), 0);
    version->setObjectName("Version");
    version->setAlignment(Qt::AlignCenter);
    // The labels take no clicks: a click on them reaches the box and closes it.
    for (QLabel* label : {picture, name, version})
        layout->addWidget(label);
}

// Any button accepts the dialog, so exec() returns Accepted.
void TAboutBox::mousePressEvent(QMouseEvent*) {
    accept();
}

} // namespace orvo::cdvwr
