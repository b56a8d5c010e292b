// mondlandung-bench-flight: a Moon flight in the game's own window (the
// game's start-up code, linked like the game), the engine 5 s on and 1 s
// off, for tools/bench/run.sh.
//
//   mondlandung-bench-flight pace SECONDS
//       steps at the real 100 ms pace for SECONDS, beside a bare precise
//       100 ms timer; reports the steps and the largest intervals of both,
//       and what the step itself allocates (before Qt repaints), and the
//       CPU and wall time of the flight (cpu_ms, wall_ms), and how many
//       sizes the window was given meanwhile (resizes).
//       Under callgrind, only the flight itself is counted.
//   mondlandung-bench-flight storm SECONDS
//       the same paced flight while the window is enlarged from outside
//       every ResizeStorm::kPauseMs; reports the same and how long
//       each enlargement took to be painted.
//   mondlandung-bench-flight pixels STEPS
//       steps back to back; reports per step the pixels repainted (and so
//       sent to the X server) and the pixels that really changed on screen.

#include "AllocationCount.h"
#include "ProbeReport.h"
#include "ResizeCount.h"
#include "ResizeStorm.h"

#include "game/Unit1.h"
#include "platform/controls/TApplication.h"
#include "platform/controls/TTimer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QMap>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QTimer>

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Engine on for 50 steps, then off for 10.
constexpr int kEngineOnSteps = 50;
constexpr int kEngineOffSteps = 10;

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

TForm1 *openWindow(TApplication &app)
{
    app.Initialize();
    app.MainFormOnTaskBar = true;
    TForm1 *form = nullptr;
    app.CreateForm(form);
    form->show();
    // Shown, sized and painted, the size tick settled.
    waitMs(1500);
    return form;
}

// Toggles the engine by the pattern as the steps go by.
void followEnginePattern(TForm1 *form, int step)
{
    const int phase = step % (kEngineOnSteps + kEngineOffSteps);
    if (phase == 0 || phase == kEngineOnSteps)
        form->Button2Click(form);
}

int pace(TForm1 *form, int seconds, ResizeStorm *storm = nullptr)
{
    std::vector<long long> steps, bare;
    steps.reserve(size_t(seconds) * 10 + 10);
    bare.reserve(size_t(seconds) * 10 + 10);
    form->Timer1->setOnTimer([&](QObject *sender) {
        steps.push_back(ProbeReport::nowNs());
        AllocationCount::start();
        form->Timer1Timer(sender);
        followEnginePattern(form, int(steps.size()));
        AllocationCount::stop();
    });
    QTimer bareTimer;
    bareTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bareTimer, &QTimer::timeout, [&] { bare.push_back(ProbeReport::nowNs()); });

    // Counted up to half an interval past the end, so that a tick due at
    // the very end is not lost to a race with the stop.
    const long long window = seconds * 1000000000LL + 50000000LL;
    // The script samples the CPU time from here on.
    std::printf("started=1\n");
    std::fflush(stdout);
    // A dump, not a zeroing: zeroing resets only this thread, and the work
    // Qt's thread pool did for the first paint (smooth scaling) would be
    // counted as the flight's.
    CALLGRIND_DUMP_STATS_AT("settling");
    const long long t0 = ProbeReport::nowNs();
    const long long cpu0 = ProbeReport::processCpuNs();
    ResizeCount resizes;
    resizes.watch(form);
    form->Button1Click(form);
    form->Button2Click(form);
    bareTimer.start(100);
    if (storm)
        storm->start();
    waitMs(int(window / 1000000));
    if (storm)
        storm->stop();
    CALLGRIND_DUMP_STATS_AT("flight");
    ProbeReport::putCpuSince(cpu0, t0);
    const bool flying = form->Timer1->Enabled();
    const long long stepAllocations = AllocationCount::counted();

    const auto report = [&](const char *prefix, const std::vector<long long> &times) {
        long long previous = t0;
        int count = 0;
        double largest = 0;
        for (const long long t : times) {
            if (t - t0 > window)
                break;
            ++count;
            largest = std::max(largest, (t - previous) / 1e6);
            previous = t;
        }
        std::printf("%s_steps=%d\n%s_largest_ms=%.3f\n", prefix, count, prefix, largest);
    };
    report("game", steps);
    report("bare", bare);
    ProbeReport::put("still_flying", flying);
    ProbeReport::put("resizes", resizes.count());
    if (stepAllocations >= 0 && !steps.empty())
        ProbeReport::put("step_allocations", double(stepAllocations) / double(steps.size()));
    if (storm)
        storm->report();
    return 0;
}

long long areaOf(const QRegion &region)
{
    long long n = 0;
    for (const QRect &r : region)
        n += qint64(r.width()) * r.height();
    return n;
}

// The union of everything repainted in the window: what Qt flushes to the
// X server afterwards.
class RepaintedArea : public QObject
{
public:
    explicit RepaintedArea(QWidget *window) : m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_on && event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->window() == m_window) {
                const QRegion region = static_cast<QPaintEvent *>(event)->region();
                m_area += region.translated(w->mapTo(m_window, QPoint()));
                m_byWidget[w->objectName()] += areaOf(region);
            }
        }
        return false;
    }

    QRegion take() { return std::exchange(m_area, QRegion()); }
    // The area each widget was asked to paint, by its name: overlapping
    // widgets each count what lies beneath the others.
    const QMap<QString, long long> &byWidget() const { return m_byWidget; }
    void setOn(bool on) { m_on = on; }

private:
    QWidget *m_window;
    QRegion m_area;
    QMap<QString, long long> m_byWidget;
    bool m_on = true;
};

long long differingPixels(const QImage &a, const QImage &b)
{
    long long n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            n += p[x] != q[x];
    }
    return n;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int pixels(TForm1 *form, int count)
{
    RepaintedArea repainted(form);
    QCoreApplication::instance()->installEventFilter(&repainted);
    const auto settle = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    const auto shot = [&] {
        repainted.setOn(false);
        QImage image = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        repainted.setOn(true);
        return image;
    };
    // Steps by hand, the real timer kept out.
    form->Timer1->setOnTimer({});
    form->Button1Click(form);
    form->Button2Click(form);
    settle();
    repainted.take();
    QImage before = shot();
    // Paint regions are in window pixels; the screen has dpr² as many.
    const double dpr = form->devicePixelRatioF();
    std::vector<double> sent, changed, rects;
    long long sentTotal = 0, changedTotal = 0;
    for (int step = 1; step <= count && form->Timer1->Enabled(); ++step) {
        form->Timer1Timer(form->Timer1);
        followEnginePattern(form, step);
        settle();
        const QRegion area = repainted.take();
        const QImage after = shot();
        const long long diff = differingPixels(before, after);
        const long long area2 = llround(areaOf(area) * dpr * dpr);
        sent.push_back(double(area2));
        changed.push_back(double(diff));
        rects.push_back(double(area.rectCount()));
        sentTotal += area2;
        changedTotal += diff;
        before = after;
    }
    ProbeReport::put("steps", double(sent.size()));
    ProbeReport::put("sent_median", median(sent));
    ProbeReport::put("sent_max", sent.empty() ? 0 : *std::max_element(sent.begin(), sent.end()));
    ProbeReport::put("changed_median", median(changed));
    ProbeReport::put("sent_total", double(sentTotal));
    ProbeReport::put("changed_total", double(changedTotal));
    ProbeReport::put("rects_median", median(rects));
    ProbeReport::put("rects_max", rects.empty() ? 0 : *std::max_element(rects.begin(), rects.end()));
    for (auto it = repainted.byWidget().cbegin(); it != repainted.byWidget().cend(); ++it) {
        const QByteArray key = "painted_" + (it.key().isEmpty() ? QByteArray("window") : it.key().toLatin1());
        ProbeReport::put(key.constData(), it.value() * dpr * dpr / double(std::max<size_t>(1, sent.size())));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const bool stormy = std::strcmp(argv[1], "storm") == 0;
    const bool paced = stormy || std::strcmp(argv[1], "pace") == 0;
    if (!paced && std::strcmp(argv[1], "pixels") != 0)
        return 2;
    const int amount = std::max(1, std::atoi(argv[2]));
    int qtArgc = 1;
    char name[] = "mondlandung";
    char *qtArgv[] = {name, nullptr};
    TApplication app(qtArgc, qtArgv);
    TForm1 *form = openWindow(app);
    if (stormy) {
        ResizeStorm storm(form);
        return pace(form, amount, &storm);
    }
    return paced ? pace(form, amount) : pixels(form, amount);
}
