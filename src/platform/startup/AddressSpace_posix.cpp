#include "platform/startup/AddressSpace.h"

#include <QThreadPool>

#include <algorithm>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr long long kMiB = 1024 * 1024;

// Two heaps: the GUI thread keeps its own, the workers share the other.
constexpr int kHeaps = 2;

// Workers of the thread pool under an address-space limit.
constexpr int kMostWorkers = 4;

// The soft limit in bytes, or RLIM_INFINITY.
rlim_t limit()
{
    rlimit value{};
    return getrlimit(RLIMIT_AS, &value) == 0 ? value.rlim_cur : RLIM_INFINITY;
}

} // namespace

namespace AddressSpace {

QString tooSmall()
{
    const rlim_t bytes = limit();
    if (bytes == RLIM_INFINITY || (long long)(bytes / kMiB) >= kLeastMiB)
        return QString();
    return QStringLiteral("Zu wenig Adressraum: das Spiel braucht mindestens %1 MiB, erlaubt sind %2 MiB (ulimit -v).")
        .arg(kLeastMiB)
        .arg((long long)(bytes / kMiB));
}

void fitThreads()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kHeaps);
#endif
    if (limit() == RLIM_INFINITY)
        return;
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::min(pool->maxThreadCount(), kMostWorkers));
}

} // namespace AddressSpace
