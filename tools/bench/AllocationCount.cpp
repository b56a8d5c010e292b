/*
 * Counts the heap requests a thread makes between start() and stop(), by defining malloc and its
 * relatives anew and passing each call on to glibc's own functions. Flag and count are per thread,
 * so other threads do not disturb a measurement. The count is never reset: compare counted()
 * before and after. Without glibc nothing is counted.
 */
#include "AllocationCount.h"

#include <cerrno>
#include <cstddef>

#if defined(__GLIBC__)

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {
// Plain thread-locals of the program itself: reading them never allocates.
thread_local bool t_counting = false;
thread_local long long t_count = 0;

inline void note()
{
    if (t_counting)
        ++t_count;
}
} // namespace

// These stand in front of glibc's allocator for the whole process.
extern "C" void *malloc(size_t size)
{
    note();
    return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size)
{
    note();
    return __libc_calloc(count, size);
}

// Counts as one request, even if the block is resized in place.
extern "C" void *realloc(void *pointer, size_t size)
{
    note();
    return __libc_realloc(pointer, size);
}

extern "C" void *memalign(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

extern "C" void *aligned_alloc(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void **pointer, size_t alignment, size_t size)
{
    note();
    void *p = __libc_memalign(alignment, size);
    // Failure is reported by the return value; *pointer stays untouched.
    if (!p)
        return ENOMEM;
    *pointer = p;
    return 0;
}

void AllocationCount::start()
{
    t_counting = true;
}

void AllocationCount::stop()
{
    t_counting = false;
}

long long AllocationCount::counted()
{
    return t_count;
}

#else

void AllocationCount::start() {}
void AllocationCount::stop() {}
long long AllocationCount::counted()
{
    // Tells "cannot count here" from a true zero.
    return -1;
}

#endif
