/*
 * Shows the same user names in two lists: a plain list for the single "To" receiver and a
 * checkable list for CC. OK accepts and Cancel rejects. Neither changes a choice. receiver and
 * copies read the widgets' current state, so they report what the lists show whenever they are
 * called.
 */
#include "users_dlg.h"

#include "form_helpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace orvo {

TUsersDlg::TUsersDlg(const QStringList& users, QWidget* parent) : QDialog(parent) {
    setObjectName("TUsersDlg");
    setTag(this, 19000);
    setWindowTitle(tr("Users"));
    lbTo = tagged(new QListWidget(this), 19001);
    lbTo->setObjectName("lbTo");
    // Both lists get the same names in the same order; only the CC copies are made checkable.
    lbTo->addItems(users);
    clbCC = tagged(new QListWidget(this), 19002);
    clbCC->setObjectName("clbCC");
    for (const QString& name : users) {
        auto* item = new QListWidgetItem(name, clbCC);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every CC entry starts unchecked, so copies() is empty until the user checks someone.
        item->setCheckState(Qt::Unchecked);
    }
    btnOk = tagged(new QPushButton(tr("&Ok"), this), 19003);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = tagged(new QPushButton(tr("&Cancel"), this), 19004);
    btnCancel->setObjectName("btnCancel");
    auto* layout = new QGridLayout(this);
    layout->addWidget(taggedLabel(this, "lblTo", tr("To"), 19005, lbTo), 0, 0);
    layout->addWidget(taggedLabel(this, "lblCC", tr("CC"), 19006, clbCC), 0, 1);
    layout->addWidget(lbTo, 1, 0);
    layout->addWidget(clbCC, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    // The button row spans both columns, under the two lists.
    layout->addLayout(buttons, 2, 0, 1, 2);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TUsersDlg::receiver() const {
    const QListWidgetItem* item = lbTo->currentItem();
    // A current item can exist without being selected, so isSelected is also required; otherwise
    // the result is an empty string.
    return item && item->isSelected() ? item->text() : QString();
}

QStringList TUsersDlg::copies() const {
    QStringList names;
    // Items are walked by index, so the names come back in list order.
    for (int i = 0; i < clbCC->count(); ++i)
        if (clbCC->item(i)->checkState() == Qt::Checked)
            names << clbCC->item(i)->text();
    return names;
}

} // namespace orvo
