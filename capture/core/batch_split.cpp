/*
 * Splits a stack of pages into documents. addPage() sorts each page as a separator, a blank, a
 * first page or a next page, and fills m_current as it goes. A separator, or finish(), moves a
 * non-empty m_current into m_done. finish() then hands over the documents and resets the splitter.
 */
#include "batch_split.h"

#include <utility>

namespace orvo {

BatchSplitter::BatchSplitter(BatchSplitOptions options) : m_options(std::move(options)) {
    // A separator text of only spaces becomes empty here, which turns splitting off.
    m_options.separatorText = m_options.separatorText.trimmed();
}

bool BatchSplitter::isSeparator(const StackPage& page) const {
    if (m_options.separatorText.isEmpty())
        return false;
    for (const PageBarcode& code : page.barcodes)
        if (code.text.trimmed() == m_options.separatorText)
            return true;
    return false;
}

QString BatchSplitter::labelOf(const StackPage& page) const {
    const QString& prefix = m_options.labelPrefix;
    if (prefix.isEmpty())
        return {};
    for (const PageBarcode& code : page.barcodes) {
        if (!code.text.startsWith(prefix))
            continue;
        // Example: prefix "DOC:" and barcode "DOC:  Invoices " give "Invoices". A barcode holding
        // only the prefix is skipped, and the next barcode is tried.
        const QString label = code.text.mid(prefix.size()).trimmed();
        if (!label.isEmpty())
            return label.left(kMaxLabelLength).trimmed();
    }
    return {};
}

void BatchSplitter::applyLabel(const QString& label) {
    switch (m_options.labelTarget) {
    case LabelTarget::Name:
        m_current.name = label;
        break;
    case LabelTarget::Keywords:
        m_current.keywords = label;
        break;
    case LabelTarget::FolderPath:
        m_current.folderPath = label;
        break;
    }
}

BatchSplitter::PageRole BatchSplitter::addPage(const StackPage& page) {
    // Every page takes an index, separators and blanks included, so stored indices stay stack
    // positions.
    const int index = m_index++;
    if (isSeparator(page)) {
        // A separator at the start, or two in a row, leaves no empty document.
        if (!m_current.pages.isEmpty())
            m_done.append(std::exchange(m_current, {}));
        return PageRole::Separator;
    }
    // Tested after the separator, so a separator page that is also blank still splits; blank pages
    // are never appended.
    if (page.blank)
        return PageRole::Blank;
    if (!m_current.pages.isEmpty()) {
        m_current.pages.append(index);
        return PageRole::NextPage;
    }
    m_current.pages.append(index);
    // The exchange left m_current at its defaults, so only this page's label is set.
    applyLabel(labelOf(page));
    return PageRole::FirstPage;
}

QVector<SplitDocument> BatchSplitter::finish() {
    if (!m_current.pages.isEmpty())
        m_done.append(std::exchange(m_current, {}));
    // With the index and m_done reset, the same splitter can take another stack.
    m_index = 0;
    return std::exchange(m_done, {});
}

} // namespace orvo
