#pragma once

#include "check_out.h"

#include <QDialog>

namespace orvo {

// "Checkout Report": the documents a check-out refused, with the reason for each.
class TCheckoutErrorsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCheckoutErrorsDlg(const QVector<CheckoutReportRow>& rows, QWidget* parent = nullptr);
};

} // namespace orvo
