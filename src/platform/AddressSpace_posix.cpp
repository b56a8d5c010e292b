#include "platform/AddressSpace.h"

#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr long long kMiB = 1024 * 1024;

// Two heaps: the GUI thread keeps its own, the workers share the other.
constexpr int kHeaps = 2;

} // namespace

namespace AddressSpace {

QString tooSmall()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || (long long)(limit.rlim_cur / kMiB) >= kLeastMiB)
        return QString();
    return QStringLiteral("Zu wenig Adressraum: das Spiel braucht mindestens %1 MiB, erlaubt sind %2 MiB (ulimit -v).")
        .arg(kLeastMiB)
        .arg((long long)(limit.rlim_cur / kMiB));
}

void shareHeapsBetweenThreads()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kHeaps);
#endif
}

} // namespace AddressSpace
