#pragma once

#include <QStyledItemDelegate>

namespace orvo {

// A snippet of a document's text whose matched words stand between the text index's marks.

// The role of a grid cell that holds the marked snippet; its display text is the snippet without
// the marks.
inline constexpr int kSnippetRole = Qt::UserRole + 10;

// The snippet without its marks, as plain text.
QString snippetPlainText(const QString& marked);

// The snippet as rich text: the document's own text escaped, the matched words in bold (a mark
// left open closes at the end).
QString snippetHtml(const QString& marked);

// Draws a cell's marked snippet with the matched words in bold.
class TSnippetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace orvo
