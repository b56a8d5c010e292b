#include "platform/paint/MemoryRelease.h"

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(Q_OS_WIN)
#include <malloc.h>
#endif

namespace MemoryRelease {

void dropFilePages(const void *data, qsizetype size)
{
#if defined(Q_OS_LINUX)
    static const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr from = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr to = (quintptr(data) + quintptr(size)) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
#else
    // Windows drops clean pages of a mapped program file by itself when
    // memory runs short.
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

void trimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#elif defined(Q_OS_WIN)
    _heapmin();
#endif
}

} // namespace MemoryRelease
