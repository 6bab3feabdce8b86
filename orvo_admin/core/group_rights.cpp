/*
 * Describes the seventeen check boxes of the rights page and keeps their state as one bit mask.
 * boxBits builds masks from that table with a predicate, and each RightsEditor method that changes
 * the mask goes through it. As a result, only bits listed in rightBoxes can ever be set in m_mask.
 */
#include "group_rights.h"

#include "rights.h"

#include <functional>

namespace orvo::admin {

const std::array<RightBox, 17>& rightBoxes() {
    using B = RightsBlock;
    static const std::array<RightBox, 17> boxes{{
        {right::ViewFolder, "cbACLViewDB", "&View", B::Folders, false},
        {right::CreateFolder, "cbACLCreateFolder", "Create Folde&r", B::Folders, false},
        {right::DeleteFolder, "cbACLDeleteFolder", "Delete &Folder", B::Folders, false},
        {right::ArchiveIntoFolder, "cbACLArchive", "&Archive", B::Folders, false},
        {right::CopyFiles, "cbACLCopyFiles", "&Copy Files", B::Folders, true},
        {right::MoveFolders, "cbACLMoveFolders", "Move &Folders", B::Folders, true},
        {right::ViewPage, "cbACLView", "Vi&ew", B::Files, false},
        {right::PrintPage, "cbACLPrint", "&Print", B::Files, false},
        {right::OpenPage, "cbACLEdit", "&Open", B::Files, false},
        {right::DeletePage, "cbACLDelete", "Dele&te", B::Files, false},
        {right::ProcessPage, "cbACLProcess", "&Process", B::Files, false},
        {right::ExportPage, "cbACLExport", "Ex&port", B::Files, false},
        {right::CheckoutPage, "cbACLCheckout", "&Checkout", B::Files, true},
        {right::GetLatestPage, "cbACLGetLatest", "&Get Latest ", B::Files, true},
        {right::ViewHistory, "cbACLViewHistory", "View &History", B::Files, true},
        {right::ModifyAnnotations, "cbACLEditAnno", "&Modify", B::Annotations, false},
        {right::AnnotationHistory, "cbACLViewAnnoHistory", "View &History", B::Annotations, false},
    }};
    return boxes;
}

namespace {
// ORs 1 << bit into the result for every box the predicate accepts. When every box is accepted,
// the result is the mask of all rights the page knows.
int boxBits(const std::function<bool(const RightBox&)>& which) {
    int bits = 0;
    for (const RightBox& b : rightBoxes())
        if (which(b))
            bits |= 1 << b.bit;
    return bits;
}
} // namespace

void RightsEditor::show(int mask) {
    // Any bit in the given mask that no box stands for is dropped here.
    m_mask = mask & boxBits([](const RightBox&) { return true; });
}

bool RightsEditor::isChecked(int bit) const {
    return IsBitOn(m_mask, bit);
}

void RightsEditor::setChecked(int bit, bool checked) {
    // own is 0 for a bit without a box, so setting or clearing such a bit leaves the mask
    // unchanged.
    const int own = boxBits([bit](const RightBox& b) { return b.bit == bit; });
    m_mask = checked ? (m_mask | own) : (m_mask & ~own);
}

void RightsEditor::toggleAll(RightsBlock block) {
    // The array is indexed by the enum's value, 0 to 2, which matches its three elements. The flag
    // belongs to the editor, not to the mask being shown.
    bool& flag = m_allFlags[static_cast<int>(block)];
    flag = !flag;
    const int bits = boxBits([block](const RightBox& b) { return b.block == block; });
    m_mask = flag ? (m_mask | bits) : (m_mask & ~bits);
}

int RightsEditor::mask() const {
    return m_mask;
}

} // namespace orvo::admin
