#pragma once

#include <functional>

// Work that need not hold up the window, such as decoding a large picture.
namespace Background {

// Runs task on a worker thread where there are threads, else on the GUI
// thread once the events waiting now are handled. Either way it must hand
// its result to the GUI thread through a queued call.
void run(std::function<void()> task);

} // namespace Background
