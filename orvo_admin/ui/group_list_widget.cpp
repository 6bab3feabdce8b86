/*
 * Keeps group IDs on QListWidget items. fillGroupList makes one item per group, with the name as
 * text and the ID in Qt::UserRole, optionally checkable and unchecked. The other helpers read the
 * checked items back as IDs or names, or set the checks from a GroupList. All of them read
 * Qt::UserRole as the ID, so a list must have been filled by fillGroupList.
 */
#include "group_list_widget.h"

#include <QListWidget>

namespace orvo::admin {

void fillGroupList(QListWidget* list, const QVector<GroupRecord>& groups, bool checkable) {
    // The list is rebuilt from scratch, so any checks are lost; callers re-apply them with
    // checkGroups.
    list->clear();
    for (const GroupRecord& g : groups) {
        auto* item = new QListWidgetItem(g.name, list);
        item->setData(Qt::UserRole, g.id);
        if (checkable) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
}

GroupList checkedGroupList(const QListWidget* list) {
    QVector<int> ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ids << list->item(i)->data(Qt::UserRole).toInt();
    // IDs are passed in list order; with nothing checked the vector is empty.
    return GroupList::of(ids);
}

QStringList checkedGroupNames(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            names << list->item(i)->text();
    return names;
}

void checkGroups(QListWidget* list, const GroupList& groups) {
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        // Items the list does not name are unchecked, so the checks are replaced, not added to.
        item->setCheckState(groups.names(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

QString currentName(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item ? item->text() : QString();
}

} // namespace orvo::admin
