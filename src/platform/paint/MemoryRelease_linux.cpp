#include "platform/paint/MemoryRelease.h"

#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MemoryRelease {

void dropFilePages(const void *data, qsizetype size)
{
    static const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr from = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr to = (quintptr(data) + quintptr(size)) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
}

// glibc keeps freed pages for later allocations unless asked; other C
// libraries give them back by themselves or not at all.
#if defined(__GLIBC__)
void trimHeap() { malloc_trim(0); }
#else
void trimHeap() {}
#endif

} // namespace MemoryRelease
