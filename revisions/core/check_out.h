#pragma once

#include "process_queue.h"

#include <QString>
#include <QVector>

namespace orvo {

class AuditTrail;
class DbEngine;
class HoldMarks;

// A document a check-out refused, and why.
struct CheckoutReportRow {
    QString file;
    QString error;
    bool operator==(const CheckoutReportRow&) const = default;
};

// Copies the queued documents into `folder` and marks each held by the user, in queue order, right
// after its own copy is made. Images and documents held already are refused: their copy is
// removed and a report row names them. A refused document never replaces a file that is already
// in the folder (it may be the holder's working copy). `routed` picks the audit record of a
// document of a routing message.
QVector<CheckoutReportRow> CheckOut(const ProcessQueue& queue, const QString& folder, bool routed,
                                    DbEngine& db, HoldMarks& marks, AuditTrail& audit);

} // namespace orvo
