#include "platform/memory/largeblocks.h"

#include <cstdint>
#include <malloc.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tev {

namespace {

// glibc's own starting threshold.
constexpr int LargeBlockBytes = 128 * 1024;

// The sizes of a page and of a large page on the machines the program runs on.
constexpr std::uintptr_t PageBytes = 4096;
constexpr std::uintptr_t LargePageBytes = 2 * 1024 * 1024;

} // namespace

void KeepLargeBlocksReturnable()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);
#endif
}

void PreferLargePages(void *data, std::size_t size)
{
#ifdef __linux__
    // Only whole large pages inside the block; the advice is a hint, and a refusal costs nothing
    // but the faults it would have saved.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + LargePageBytes - 1) & ~(LargePageBytes - 1);
    const std::uintptr_t last = (begin + size) & ~(LargePageBytes - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    // The rest is mapped in one call: a fault per page costs a trip through the kernel each,
    // and in a virtual machine far more than the page's bytes. Older kernels refuse the advice.
    const std::uintptr_t pagesFirst = (begin + PageBytes - 1) & ~(PageBytes - 1);
    const std::uintptr_t pagesLast = (begin + size) & ~(PageBytes - 1);
    if (pagesLast > pagesFirst)
        madvise(reinterpret_cast<void *>(pagesFirst), pagesLast - pagesFirst, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace tev
