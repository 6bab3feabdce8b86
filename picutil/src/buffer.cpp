#include "buffer.h"

#include <cstdlib>

#include <sys/mman.h>

namespace orvo::gif {
namespace {

// Blocks from this size on are aligned to it and marked for huge pages: a 4000 x 3000 canvas otherwise
// takes nine thousand page faults, which cost more than decoding the picture into it.
constexpr std::size_t hugePage = std::size_t{2} << 20;

} // namespace

void* allocateBuffer(std::size_t count) {
    if (count < hugePage) {
        if (void* p = std::malloc(count ? count : 1))
            return p;
        throw std::bad_alloc();
    }
    const std::size_t rounded = (count + hugePage - 1) / hugePage * hugePage;
    void* p = rounded >= count ? std::aligned_alloc(hugePage, rounded) : nullptr;
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only a hint: without huge pages the block is used as it is.
    static_cast<void>(::madvise(p, rounded, MADV_HUGEPAGE));
#endif
    return p;
}

void releaseBuffer(void* p) noexcept {
    std::free(p);
}

} // namespace orvo::gif
