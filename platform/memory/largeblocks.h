#pragma once

#include <cstddef>

namespace tev {

// Makes the allocator hand every large block straight back to the system when it is freed.
//
// glibc raises its threshold for serving blocks from the system after a large block is freed, so
// in a long-running process the blocks of one large sequence, once freed, make the next one's
// blocks come from the heap, where they stay after the sequence is closed and raise the peak of
// every later open. A fixed threshold keeps memory returned at close and peaks as the first.
void KeepLargeBlocksReturnable();

// Asks the system to back the untouched block at data (size bytes) with large pages where it
// can, and to map the whole block at once. A large block comes fresh from the system, and
// filling it page by page costs a fault per 4 KiB page: as much as making the bytes that go
// into it.
void PreferLargePages(void *data, std::size_t size);

} // namespace tev
