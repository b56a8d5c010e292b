#pragma once

// Milliseconds a test waits for an event (a tick, a decoded picture, a
// window, a process's output): long enough for a loaded two-core machine
// and the sanitizer build, so that it only catches a hang.
constexpr int kPatienceMs = 60'000;
