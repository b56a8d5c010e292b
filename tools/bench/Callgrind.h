#pragma once

// Marks where callgrind starts and stops counting. The Windows build of
// the minimal program runs under Wine without valgrind: no marks there.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(name) ((void)(name))
#endif
