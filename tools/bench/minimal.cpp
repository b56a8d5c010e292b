// The baseline for start-up, memory and CPU: the least a Qt Widgets program
// of the game's size does. One 973 × 795 window with a few labels and
// buttons.
//
//   mondlandung-bench-minimal first-paint SPAWN_NS
//       reports the time from SPAWN_NS to the first paint and the peak
//       memory after it and after three more repaints, then quits
//   mondlandung-bench-minimal stay [tick] [X]
//       stays open at x = X; with "tick" a 100 ms timer rewrites a label,
//       the least a program that updates a readout ten times a second does
//   mondlandung-bench-minimal pace SECONDS [LABELS]
//       ticks for SECONDS once the window has settled, then reports its
//       ticks and quits; under callgrind only the ticking is counted. Each
//       tick rewrites LABELS labels (1 unless given, more are added below
//       the four when needed): how the floor grows with the number of
//       controls that change at once; reports the CPU and wall time of
//       the ticking (cpu_ms, wall_ms) and how many sizes the window was
//       given meanwhile (resizes)
//   mondlandung-bench-minimal storm SECONDS
//       ticks as "pace" while the window is enlarged from outside
//       (ResizeStorm); reports the ticks, the largest interval between
//       them and how long each enlargement took to be painted

#include "ProbeReport.h"
#include "ResizeCount.h"
#include "ResizeStorm.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "Callgrind.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *window, long long spawnedAt) : m_window(window), m_spawnedAt(spawnedAt) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // The children are painted and the back buffer flushed within
            // the same pass; a zero timer runs after it.
            QTimer::singleShot(0, this, &FirstPaint::report);
        }
        return false;
    }

private:
    void report()
    {
        ProbeReport::put("first_paint_ms", (ProbeReport::nowNs() - m_spawnedAt) / 1e6);
        ProbeReport::put("rss_first_kib", ProbeReport::peakRssKiB());
        for (int i = 0; i < 3; ++i)
            m_window->repaint();
        ProbeReport::put("rss_after_kib", ProbeReport::peakRssKiB());
        QCoreApplication::quit();
    }

    QWidget *m_window;
    long long m_spawnedAt;
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    const bool firstPaint = argc >= 2 && std::strcmp(argv[1], "first-paint") == 0;
    const long long spawnedAt = ProbeReport::spawnedAtNs(firstPaint && argc >= 3 ? argv[2] : nullptr);
    const bool stormy = argc >= 3 && std::strcmp(argv[1], "storm") == 0;
    const bool paced = stormy || (argc >= 3 && std::strcmp(argv[1], "pace") == 0);
    const int paceSeconds = paced ? std::atoi(argv[2]) : 0;
    const int rewritten = paced && !stormy && argc >= 4 ? std::max(1, std::atoi(argv[3])) : 1;
    bool tick = paced;
    int x = 0;
    for (int i = 2; !firstPaint && !paced && i < argc; ++i) {
        if (std::strcmp(argv[i], "tick") == 0)
            tick = true;
        else
            x = std::atoi(argv[i]);
    }

    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setGeometry(x, 0, 973, 795);

    QList<QLabel *> readouts;
    const char *const labels[] = {"Zeit: 0,0 s", "Höhe: 50000 m", "Geschwindigkeit: 1000 m/s",
                                  "Treibstoff: 10000 l"};
    int y = 40;
    for (int i = 0; i < std::max(int(std::size(labels)), rewritten); ++i) {
        const char *text = i < int(std::size(labels)) ? labels[i] : "Zeit: 0,0 s";
        auto *label = new QLabel(QString::fromUtf8(text), &window);
        label->setGeometry(25, y, 400, 24);
        readouts.append(label);
        y += 33;
    }
    y = 120;
    for (const char *text : {"Start", "Reset", "Triebwerk an", "Hilfe"}) {
        auto *button = new QPushButton(QString::fromUtf8(text), &window);
        button->setGeometry(703, y, 233, 56);
        y += 62;
    }

    FirstPaint probe(&window, spawnedAt);
    if (firstPaint) {
        window.installEventFilter(&probe);
        // A probe that never sees a paint must not hang the benchmark.
        QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
    }

    QTimer timer;
    int ticks = 0;
    std::vector<long long> tickNs;
    if (tick) {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &window, [&] {
            ++ticks;
            if (paced)
                tickNs.push_back(ProbeReport::nowNs());
            for (int i = 0; i < rewritten; ++i)
                readouts.at(i)->setText(QStringLiteral("Zeit: %1 s").arg(ticks / 10.0 + i, 0, 'f', 2));
        });
        if (!paced)
            timer.start(100);
    }
    ResizeStorm storm(&window);
    ResizeCount resizes;
    if (paced) {
        // As the game's flight probe: settled first, then counted.
        QTimer::singleShot(1500, Qt::PreciseTimer, [&] {
            std::printf("started=1\n");
            std::fflush(stdout);
            CALLGRIND_DUMP_STATS_AT("settling"); // as the flight probe: all threads
            const long long t0 = ProbeReport::nowNs();
            const long long cpu0 = ProbeReport::processCpuNs();
            timer.start(100);
            resizes.watch(&window);
            if (stormy)
                storm.start();
            QTimer::singleShot(paceSeconds * 1000 + 50, Qt::PreciseTimer, [&, t0, cpu0] {
                CALLGRIND_DUMP_STATS_AT("ticking");
                ProbeReport::putCpuSince(cpu0, t0);
                storm.stop();
                double largest = 0;
                long long previous = t0;
                for (const long long t : tickNs) {
                    largest = std::max(largest, (t - previous) / 1e6);
                    previous = t;
                }
                std::printf("ticks=%d\n", ticks);
                ProbeReport::put("largest_ms", largest);
                ProbeReport::put("resizes", resizes.count());
                if (stormy)
                    storm.report();
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        });
    }

    window.show();
    return app.exec();
}
