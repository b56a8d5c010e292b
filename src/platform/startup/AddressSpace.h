#pragma once

#include <QString>

// The address space the game may take (ulimit -v) and the threads it
// starts within it. Qt's image scaling, conversions and fills hand work
// to its thread pool and wait for it: a worker that cannot start would
// leave the window black and deaf for ever.
namespace AddressSpace {

// Below this limit the game does not start (the libraries, the pictures
// and the toolkit's threads need it, with room to spare), in MiB.
constexpr long long kLeastMiB = 256;

// Before the toolkit starts: the line that the limit is too tight, or
// empty.
QString tooSmall();

// Threads share the allocator's heaps instead of each reserving an area
// of its own (64 MiB of address space apiece with glibc), and under a
// limit the thread pool keeps to a few workers, whose stacks (8 MiB each)
// fit beside the game on any number of cores. Called before any thread
// starts.
void fitThreads();

// The line for a thread that could not be started.
inline QString threadCannotStart()
{
    return QStringLiteral("Das Spiel kann keinen weiteren Thread starten (zu wenig Speicher oder zu viele Prozesse).");
}

} // namespace AddressSpace
