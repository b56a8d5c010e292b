#pragma once

// What a start-up probe (the game's or the minimal program's) reports to
// the benchmark on its stdout, one "key=value" per line.

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ProbeReport {

// The wall clock, as `date +%s%N` reads it in the spawning script.
inline long long nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Peak resident set size of this process so far, in KiB.
inline long peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The spawning script passes the wall clock it read just before starting
// this process.
inline long long spawnedAtNs(const char *arg)
{
    return arg ? std::atoll(arg) : nowNs();
}

inline void put(const char *key, double value)
{
    std::printf("%s=%.3f\n", key, value);
    std::fflush(stdout);
}

} // namespace ProbeReport
