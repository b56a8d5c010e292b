#pragma once

#include <QtGlobal>

// Gives memory the program no longer needs back to the system. Where the
// system offers no such call these do nothing: the memory is then simply
// kept until it is used again.
namespace MemoryRelease {

// Clean pages of the program file (a built-in resource): they are read in
// again if they are needed once more.
void dropFilePages(const void *data, qsizetype size);

// Pages the allocator keeps after a large block was freed.
void trimHeap();

} // namespace MemoryRelease
