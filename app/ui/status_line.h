#pragma once

#include "status_layout.h"

#include <QStatusBar>

class QLabel;

namespace orvo {

// The seven-panel status line of the main window with its coloured indicator in panel 4.
class StatusLine : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    QLabel* panel(int index) const;

    Indicator indicator() const { return m_indicator; }
    // Sets the colour and the layout that goes with it.
    void setIndicator(Indicator indicator);
    // A message in panel 5 with its colour.
    void showMessage(const QString& text, Indicator indicator);
    // Clears the message and returns to green.
    void clearMessage();
    // After a language switch the texts made of catalog messages, in the panels and beside them,
    // show the same messages in the language now in force; names and figures in them stay.
    void retranslate(bool secondLanguage);
    // Tells the user that the audit record of an action could not be written.
    void showAuditFailure(int code, const QString& actionText);

private:
    void applyLayout(Indicator layout);
    std::array<QLabel*, 7> m_panels{};
    Indicator m_indicator = Indicator::Green;
};

} // namespace orvo
