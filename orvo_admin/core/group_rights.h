#pragma once

#include <QVector>
#include <array>

namespace orvo::admin {

// The three blocks of the rights page, each with its own "All" button.
enum class RightsBlock { Folders, Files, Annotations };

// One check box of the rights page: the bit it stands for, its control name and caption.
struct RightBox {
    int bit;
    const char* name;
    const char* caption;
    RightsBlock block;
    bool global; // shown under "Globals"
};

// Every right the page offers, in the order the page shows them.
const std::array<RightBox, 17>& rightBoxes();

// The boxes of the rights page without their widgets: shown from a group's mask, changed box by
// box or a block at a time, and read back as the mask to store. Bits without a box never come
// back, so a saved mask holds only rights that mean something.
class RightsEditor {
public:
    void show(int mask);
    bool isChecked(int bit) const;
    void setChecked(int bit, bool checked);
    // Flips the block's own flag and sets all its boxes to the new value: the first press checks
    // them, the next clears them. Showing another group leaves the flags as they are.
    void toggleAll(RightsBlock block);
    int mask() const;

private:
    int m_mask = 0;
    std::array<bool, 3> m_allFlags{};
};

} // namespace orvo::admin
