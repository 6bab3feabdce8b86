/*
 * Turns a snippet carrying the text index's start and end marks into plain text for the cell's
 * display value, or into HTML with the marked words in bold. The delegate draws that HTML over the
 * cell's normal background. Cells with no marked snippet are drawn as usual.
 */
#include "snippet_delegate.h"

#include "content_index.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace orvo {

QString snippetPlainText(const QString& marked) {
    QString plain = marked;
    plain.remove(kMarkStart);
    plain.remove(kMarkEnd);
    return plain;
}

QString snippetHtml(const QString& marked) {
    QString html;
    bool open = false;
    qsizetype from = 0;
    // The loop runs one step past the end so the text after the last mark is flushed.
    for (qsizetype i = 0; i <= marked.size(); ++i) {
        const bool end = i == marked.size();
        if (!end && marked[i] != kMarkStart && marked[i] != kMarkEnd)
            continue;
        html += marked.mid(from, i - from).toHtmlEscaped();
        from = i + 1;
        if (end)
            break;
        // Marks come in pairs; a repeated one is not a new bold run.
        const bool starts = marked[i] == kMarkStart;
        // The tag changes only when the state flips, so for marks start, start, end the output is
        // one bold run. An end mark with no run open adds nothing.
        if (starts != open)
            html += starts ? QStringLiteral("<b>") : QStringLiteral("</b>");
        open = starts;
    }
    if (open)
        html += QStringLiteral("</b>");
    return html;
}

void TSnippetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString marked = index.data(kSnippetRole).toString();
    // A cell with no marked snippet, empty ones included, is drawn as plain text.
    if (marked.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and selection as usual, then the rich text instead of the plain one.
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    QTextDocument doc;
    doc.setDefaultFont(opt.font);
    doc.setDocumentMargin(0);
    doc.setHtml(snippetHtml(marked));
    QTextOption textOption = doc.defaultTextOption();
    textOption.setTextDirection(opt.direction);
    textOption.setWrapMode(QTextOption::NoWrap);
    doc.setDefaultTextOption(textOption);
    const QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    QAbstractTextDocumentLayout::PaintContext context;
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    context.palette.setColor(QPalette::Text,
                             opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // Centres the single-line document vertically in the text rectangle; the clip is shifted by
    // the same amount so it matches the cell after the translate.
    const qreal dy = (rect.height() - doc.size().height()) / 2;
    context.clip = QRectF(0, -dy, rect.width(), rect.height());
    painter->save();
    painter->translate(rect.left(), rect.top() + dy);
    painter->setClipRect(context.clip);
    doc.documentLayout()->draw(painter, context);
    painter->restore();
}

} // namespace orvo
