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

// CPU time of this process so far, all its threads together. Read by the
// process itself, it cannot miss the end of the span it measures, as a
// reading of /proc by the benchmark could once the process is gone.
inline long long processCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// The CPU time spent from cpuNs0 and the wall time from wallNs0 until now,
// as "cpu_ms" and "wall_ms".
inline void putCpuSince(long long cpuNs0, long long wallNs0)
{
    const long long cpu = processCpuNs() - cpuNs0, wall = nowNs() - wallNs0;
    std::printf("cpu_ms=%.3f\nwall_ms=%.3f\n", cpu / 1e6, wall / 1e6);
    std::fflush(stdout);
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
