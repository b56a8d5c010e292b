#include "platform/paint/MemoryRelease.h"

// No call to give memory back: it is kept until it is used again.
namespace MemoryRelease {

void dropFilePages(const void *, qsizetype) {}

void trimHeap() {}

} // namespace MemoryRelease
