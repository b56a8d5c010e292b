#include "platform/paint/MemoryRelease.h"

#include <malloc.h>

namespace MemoryRelease {

// Windows drops clean pages of a mapped program file by itself when
// memory runs short.
void dropFilePages(const void *, qsizetype) {}

void trimHeap() { _heapmin(); }

} // namespace MemoryRelease
