/*
 * Edits a group's rights mask through a RightsEditor. Each rights block gets a box with one check
 * box per right of that block from rightBoxes(), a "Globals" label before its first global right,
 * and an All button. Check boxes are kept by bit. A click writes to the editor, and showEditor
 * copies the editor back to every box. Choosing a group loads its acl into the editor. Save stores
 * the editor's mask for the current group.
 */
#include "group_rights_page.h"

#include "accounts.h"
#include "group_list_widget.h"
#include "message_box.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo::admin {

TGroupRightsPage::TGroupRightsPage(Accounts& accounts, QWidget* parent)
    : QWidget(parent), m_accounts(accounts) {
    setObjectName("TabSheetGroupRights");
    lbGroupRights = new QListWidget(this);
    lbGroupRights->setObjectName("lbGroupRights");

    // One row per block: its title, the object name of its All button and the slot that button
    // calls.
    const struct {
        RightsBlock block;
        const char* title;
        const char* allName;
        void (TGroupRightsPage::*all)();
    } blocks[] = {{RightsBlock::Folders, "Folders", "btnAllDB", &TGroupRightsPage::btnAllDBClick},
                  {RightsBlock::Files, "Files", "btnAllDoc", &TGroupRightsPage::btnAllDocClick},
                  {RightsBlock::Annotations, "Annotations", "btnAllAnnotations",
                   &TGroupRightsPage::btnAllAnnotationsClick}};
    auto* blocksRow = new QHBoxLayout;
    for (const auto& b : blocks) {
        auto* box = new QGroupBox(tr(b.title), this);
        auto* column = new QVBoxLayout(box);
        bool globalsShown = false;
        for (const RightBox& r : rightBoxes()) {
            if (r.block != b.block)
                continue;
            // The label goes before the first global right of the block, in rightBoxes() order,
            // and is added at most once per block.
            if (r.global && !globalsShown) {
                column->addWidget(new QLabel(tr("Globals"), box));
                globalsShown = true;
            }
            auto* check = new QCheckBox(tr(r.caption), box);
            check->setObjectName(r.name);
            // The bit is copied into the lambda so each box changes only its own right.
            const int bit = r.bit;
            connect(check, &QCheckBox::clicked, this, [this, bit](bool on) { m_editor.setChecked(bit, on); });
            column->addWidget(check);
            m_boxes.insert(bit, check);
        }
        column->addStretch();
        auto* all = new QPushButton(tr("All"), box);
        all->setObjectName(b.allName);
        connect(all, &QPushButton::clicked, this, b.all);
        column->addWidget(all);
        blocksRow->addWidget(box);
    }
    btnSaveGroupACL = new QPushButton(tr("Save Group &Rights"), this);
    btnSaveGroupACL->setObjectName("btnSaveGroupACL");

    auto* right = new QVBoxLayout;
    right->addLayout(blocksRow);
    right->addWidget(btnSaveGroupACL, 0, Qt::AlignRight);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lbGroupRights, 1);
    layout->addLayout(right, 3);

    // currentItemChanged also fires on key moves and when the list is cleared, so the editor
    // follows every change of current group.
    connect(lbGroupRights, &QListWidget::currentItemChanged, this, &TGroupRightsPage::lbGroupRightsClick);
    connect(btnSaveGroupACL, &QPushButton::clicked, this, &TGroupRightsPage::btnSaveGroupACLClick);
}

void TGroupRightsPage::fillGroups() {
    fillGroupList(lbGroupRights, m_accounts.groups(), false);
    // After a refill no group is current, so the editor shows mask 0 and every box is unchecked.
    m_editor.show(0);
    showEditor();
}

void TGroupRightsPage::showEditor() {
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(m_editor.isChecked(it.key()));
}

void TGroupRightsPage::lbGroupRightsClick() {
    const auto group = m_accounts.group(currentName(lbGroupRights));
    // A name that no longer matches a group shows mask 0.
    m_editor.show(group ? group->acl : 0);
    showEditor();
}

void TGroupRightsPage::toggleAll(RightsBlock block) {
    // The editor changes the whole block at once; showEditor then brings the boxes in line with
    // it.
    m_editor.toggleAll(block);
    showEditor();
}

void TGroupRightsPage::btnAllDBClick() {
    toggleAll(RightsBlock::Folders);
}

void TGroupRightsPage::btnAllDocClick() {
    toggleAll(RightsBlock::Files);
}

void TGroupRightsPage::btnAllAnnotationsClick() {
    toggleAll(RightsBlock::Annotations);
}

void TGroupRightsPage::btnSaveGroupACLClick() {
    const QString name = currentName(lbGroupRights);
    // With no group current, nothing is saved and no message is shown.
    if (name.isEmpty())
        return;
    if (m_accounts.setGroupRights(name, m_editor.mask()))
        Q_EMIT statusText(
            tr("The rights of the group %1 were saved; its users have them from their next logon.")
                .arg(name));
    else
        textMessageBox(this, tr("Unable to save the rights of ") + name);
}

} // namespace orvo::admin
