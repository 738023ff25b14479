#include "kvAllocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void kvSetUpAllocator()
{
#if defined(__GLIBC__)
    // The heap grows by 64 MiB more than it needs at a time and keeps that
    // much free at its top, so a page's buffers come and go without a call
    // to the system.
    constexpr int kTopPadBytes = 64 * 1024 * 1024;
    mallopt(M_TOP_PAD, kTopPadBytes);
    // Setting the pad fixes the size from which a block is mapped on its
    // own at 128 KiB; the writer's growing page buffers pass it, and each
    // would be mapped, copied and unmapped again. Blocks up to 32 MiB (the
    // C library's greatest) come from the heap instead.
    constexpr int kMappedFromBytes = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
#endif
}
