/*
 * Sets the column-0 check state of every row: All checks, Invert flips, and any other op clears.
 * Only rows that change are written. It returns the number of rows now checked, which for All is
 * simply rowCount; a null model gives 0.
 */
#include "check_selection.h"

#include <QAbstractItemModel>

namespace orvo {

int applyCheckOp(QAbstractItemModel* model, CheckOp op) {
    if (!model)
        return 0;
    const int rows = model->rowCount();
    int checked = 0;
    for (int r = 0; r < rows; ++r) {
        const QModelIndex i = model->index(r, 0);
        const bool was = model->data(i, Qt::CheckStateRole).toInt() == Qt::Checked;
        const bool now = op == CheckOp::All || (op == CheckOp::Invert && !was);
        if (now != was)
            model->setData(i, now ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        checked += now ? 1 : 0;
    }
    return op == CheckOp::All ? rows : checked;
}

} // namespace orvo
