#pragma once

class QAbstractItemModel;

namespace orvo {

enum class CheckOp { All, None, Invert };

// Applies a selection command to the check boxes of the model's top-level items and returns the
// count the status line reports: the number of items for All, 0 for None, the checked ones after Invert.
int applyCheckOp(QAbstractItemModel* model, CheckOp op);

} // namespace orvo
