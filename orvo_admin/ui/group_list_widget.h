#pragma once

#include "accounts.h"
#include "group_list.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QListWidget;

namespace orvo::admin {

// The lists of the pages that offer groups: each item shows the group's name and carries its ID,
// in table order, so that a group list built from them lists its tokens in that order too.
void fillGroupList(QListWidget* list, const QVector<GroupRecord>& groups, bool checkable);
// The groups of the checked items; none when nothing is checked.
GroupList checkedGroupList(const QListWidget* list);
// The names of the checked items, in list order.
QStringList checkedGroupNames(const QListWidget* list);
// Checks exactly the items that the group list names; tokens of deleted groups check nothing.
void checkGroups(QListWidget* list, const GroupList& groups);
// The name of the current item; empty when there is none.
QString currentName(const QListWidget* list);

} // namespace orvo::admin
