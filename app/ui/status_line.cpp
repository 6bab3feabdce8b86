/*
 * Builds the main window's status bar from seven framed labels. Panel 5 carries messages and panel
 * 4 is painted in the colour of the current indicator. The indicator also picks the panel widths:
 * setIndicator stores it, reapplies the widths from statusPanelWidths and repaints panel 4.
 * showMessage and clearMessage both go through setIndicator.
 */
#include "status_line.h"

#include "message_catalog.h"

#include <QLabel>
#include <QPainter>

namespace orvo {

namespace {
// Panel 4: a rectangle filled with the indicator colour.
class IndicatorPanel : public QLabel {
public:
    IndicatorPanel(StatusLine* line, QWidget* parent) : QLabel(parent), m_line(line) {}

protected:
    // The fill is inset 2 px at the sides and 3 px at top and bottom so the sunken frame stays
    // visible. The colour is read from the line at each paint, so an update() is all a colour
    // change needs.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect().adjusted(2, 3, -2, -3), indicatorColor(m_line->indicator()));
    }

private:
    StatusLine* m_line;
};
} // namespace

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
    setObjectName("StatusBar1");
    setSizeGripEnabled(false);
    for (int i = 0; i < 7; ++i) {
        // Only panel 5 gets stretch 1, so it takes whatever width the fixed panels leave.
        QLabel* label = i == 4 ? new IndicatorPanel(this, this) : new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        addWidget(label, i == 5 ? 1 : 0);
        m_panels[i] = label;
    }
    // applyLayout, called next, still replaces this width of 300 whenever the layout gives panel 6
    // a width of 0 or more.
    m_panels[6]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_panels[6]->setFixedWidth(300);
    applyLayout(m_indicator);
}

// std::array::at throws std::out_of_range for an index outside 0 to 6.
QLabel* StatusLine::panel(int index) const {
    return m_panels.at(index);
}

void StatusLine::setPanelText(int panel, const QString& text) {
    m_panels.at(panel)->setText(text);
}

QString StatusLine::panelText(int panel) const {
    return m_panels.at(panel)->text();
}

void StatusLine::setIndicator(Indicator indicator) {
    m_indicator = indicator;
    applyLayout(indicator);
    m_panels[4]->update();
}

void StatusLine::showMessage(const QString& text, Indicator indicator) {
    m_panels[5]->setText(text);
    setIndicator(indicator);
}

void StatusLine::clearMessage() {
    showMessage(QString(), Indicator::Green);
}

void StatusLine::retranslate(bool secondLanguage) {
    // The panels and what the window added beside them (the text reader's count).
    for (QLabel* label : findChildren<QLabel*>())
        label->setText(retranslateCatalogText(label->text(), secondLanguage));
}

// The code is not used; message 62 is put in front of the action text, shown in red.
void StatusLine::showAuditFailure(int, const QString& actionText) {
    showMessage(GetResString(62) + actionText, Indicator::Red);
}

// A negative width leaves a panel as it is, 0 hides it and a positive width fixes and shows it.
// Panel 5 is never touched, so it keeps stretching.
void StatusLine::applyLayout(Indicator layout) {
    const auto widths = statusPanelWidths(layout);
    for (int i = 0; i < 7; ++i) {
        if (i == 5 || widths[i] < 0)
            continue;
        m_panels[i]->setFixedWidth(qMax(0, widths[i]));
        m_panels[i]->setVisible(widths[i] > 0);
    }
}

} // namespace orvo
