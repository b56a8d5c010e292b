#pragma once

// Counts the calls of the C allocator that one thread makes between
// start() and stop(): Qt's and the C++ library's allocations end there
// too. Other threads (a picture decoding meanwhile) are not counted.
// Works with glibc, whose allocator it stands in front of; elsewhere
// counted() is negative.
namespace AllocationCount {

void start();
void stop();
long long counted();

} // namespace AllocationCount
