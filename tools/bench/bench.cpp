// mondlandung-bench: start-up, memory, per-tick cost and pacing of the game,
// each beside a baseline measured in the same run, printed as one table.
// Needs a real X display (run it through tools/bench/run.sh, which also
// measures the CPU use of the real program and hands it in).
//
//   mondlandung-bench [--cpu-file=F] [--pacing-seconds=N] [--startup-runs=N]
//                     [--ticks=N] [Google Benchmark flags]

#include "NaiveBackgrounds.h"
#include "PaintCounter.h"
#include "ProbeReport.h"

#include "game/Unit1.h"
#include "instruments/InstrumentSetup.h"
#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/Fonts.h"
#include "platform/TApplication.h"
#include "platform/TButton.h"
#include "platform/TImage.h"
#include "platform/TLabel.h"
#include "platform/TTimer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed on to the probes by posix_spawn, so that they run in this program's environment and find
// the same display.
extern char **environ;

namespace {

// ---------------------------------------------------------------- probes

long long threadCpuNs();

// Adds up the CPU time that the paint events of the watched widgets take,
// whoever handles them (the widget or a filter installed before this one).
class PaintClock : public QObject
{
public:
    // Call it after the other filters are installed: Qt asks the filter installed last first, and
    // only then does the time of the others fall within this one's measurement.
    void watch(QWidget *w) { w->installEventFilter(this); }
    long long totalNs() const { return m_ns; }

    // Sends the event a second time from inside the filter, so that the whole delivery, later
    // filters and the widget's own handler included, lies between two clock readings. The first
    // delivery then ends here, so the widget paints once and a PaintCounter behind this filter
    // counts it once.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event sent again below comes through this filter too; m_inside lets it pass there
        // instead of sending it without end.
        if (event->type() != QEvent::Paint || m_inside)
            return false;
        m_inside = true;
        const long long t0 = threadCpuNs();
        QCoreApplication::sendEvent(watched, event);
        m_ns += threadCpuNs() - t0;
        m_inside = false;
        // Handled already by the inner delivery; returning false would paint the widget a second
        // time.
        return true;
    }

private:
    long long m_ns = 0;
    // True while an event is being sent again.
    bool m_inside = false;
};

using Report = QMap<QString, double>;

// "key=value" lines, as the probes print them and run.sh writes them.
Report parseReport(const QByteArray &text)
{
    // A line without "=" or with nothing before it is skipped, and a key that comes twice keeps
    // its last value. "cpu_ms=1.250" is cut at index 6 into "cpu_ms" and 1.25.
    Report report;
    for (const QByteArray &line : text.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            report.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toDouble());
    }
    return report;
}

// Starts `program` with `args` plus the spawn time and reads its report.
Report spawnProbe(const std::string &program, std::vector<std::string> args)
{
    // The probe's stdout becomes the write end of this pipe. A pipe or process that cannot be made
    // yields an empty report, whose figures later show as n/a.
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    // The program's name goes first, as argv[0], and the wall clock last, read as late as possible
    // because the probe counts its start-up from it.
    args.insert(args.begin(), program);
    args.push_back(std::to_string(ProbeReport::nowNs()));
    // These pointers lead into the strings of args, so args must not change from here until the
    // process is started.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end has to go before the reading starts: while it is open, read()
    // would wait for more even after the probe has ended.
    close(out[1]);
    QByteArray text;
    char buffer[4096];
    // Read to the end before waiting for the process; the other way round, a probe that filled the
    // pipe would block and neither side would go on.
    for (ssize_t n; rc == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    close(out[0]);
    // Collects the ended probe, so that no zombie stays behind from run to run.
    if (rc == 0)
        waitpid(pid, nullptr, 0);
    return parseReport(text);
}

// Takes a copy, so the caller's values keep their order. An even count gives the mean of the
// middle two: 1, 2, 3, 10 gives 2.5. Without values the result is NAN, which num() prints as n/a.
double median(std::vector<double> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The nearest rank, without interpolation, for p above 0: of 600 values the 95th percentile is the
// 570th smallest, index 569; of 10 values it is the largest, since 9.5 is rounded up to 10.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p / 100.0 * v.size())) - 1);
    return v[i];
}

// Over the runs: the median of the times, the largest of the peaks (a run
// whose first paint came before the window's final size also holds a
// scaled Moon for a moment), and how many runs painted first at the final
// size.
Report summarize(const std::vector<Report> &runs)
{
    Report result;
    if (runs.empty())
        return result;
    // The first run decides which keys are summarized; one that only later runs report is left
    // out.
    for (const QString &key : runs.front().keys()) {
        std::vector<double> values;
        for (const Report &r : runs)
            values.push_back(r.value(key, NAN));
        result.insert(key, key.startsWith(QLatin1String("rss_")) ? *std::max_element(values.begin(), values.end())
                                                                   : median(values));
    }
    int settled = 0;
    for (const Report &r : runs)
        settled += r.value(QStringLiteral("client_width")) == r.value(QStringLiteral("final_width"))
                   && r.value(QStringLiteral("client_height")) == r.value(QStringLiteral("final_height"));
    result.insert(QStringLiteral("runs_at_final_size"), settled);
    return result;
}

// ------------------------------------------------------- in-process parts

// Runs the event loop until `done` holds or `ms` have passed.
template <typename Done>
bool spinUntil(Done done, int ms = 5000)
{
    // Returns what `done` says at the end, so a timeout shows as false. With a `done` that never
    // holds it is a plain wait during which events are still handled. The 10 ms limit one round,
    // so that the deadline is looked at even while events keep coming in.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A shown main window in a flight with the engine on (a Moon flight that
// way lasts over 100 s of simulated time).
struct Flight
{
    // Declared before the filters and so destroyed after them: naive, paints and backgroundPaints
    // are gone before the widgets they watch.
    std::unique_ptr<TForm1> form;
    // Null for the game's own drawing.
    std::unique_ptr<NaiveBackgrounds> naive;
    PaintCounter paints;
    PaintClock backgroundPaints;

    explicit Flight(bool naiveBackgrounds, int x = 0)
    {
        // The order matters below. The naive drawing, the counter and the clock are installed in
        // that order and asked in the reverse one, so the clock encloses the other two, and the
        // counter sees an event before the naive drawing ends it. All are in place before show(),
        // so that the first paint counts as well.
        form = std::make_unique<TForm1>();
        // Side by side on a wide screen, so that neither hides the other.
        form->move(x, 0);
        if (naiveBackgrounds) {
            naive = std::make_unique<NaiveBackgrounds>();
            naive->attach(form->hintergrundvenus, QStringLiteral(":/pictures/venus.jpg"));
            naive->attach(form->hintergrundmars, QStringLiteral(":/pictures/mars.jpg"));
            naive->attach(form->hintergrund, QStringLiteral(":/pictures/mond.jpg"));
        }
        // The direct children only; the form itself and anything nested deeper stay out of the
        // count.
        for (QObject *child : form->children()) {
            if (child->isWidgetType())
                paints.watch(static_cast<QWidget *>(child));
        }
        for (TImage *bg : {form->hintergrundvenus, form->hintergrundmars, form->hintergrund})
            backgroundPaints.watch(bg);
        form->show();
        spinUntil([&] { return paints.total() > 0; });
        // Let the size settle (no window manager: no frame) and the first
        // paint flush.
        spinUntil([] { return false; }, 300);
        start();
    }

    void start()
    {
        // Also called again when a flight ends during a measurement, so it has to work on a window
        // that has already flown.
        form->Button4Click(form.get());
        form->Button1Click(form.get());
        form->Button2Click(form.get());
        // The real timer must not interfere: ticks are driven by hand.
        form->Timer1->setOnTimer({});
        settle();
    }

    // Everything pending painted and flushed.
    void settle()
    {
        // Called outside the timed spans, so that what one step leaves behind is not charged to
        // the next one.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // One flight step and the repaint of what it changed. Kept out of line
    // so that a profiler can single it out.
    [[gnu::noinline]] void step()
    {
        // The handler's changes ask Qt for repaints, which wait as posted events; sending those
        // right away paints within the step instead of at some later turn of the event loop.
        form->Timer1Timer(form->Timer1);
        QCoreApplication::sendPostedEvents();
    }

    // The game's handler can end the flight, so ask before a step.
    bool flying() const { return form->Timer1->Enabled(); }
};

long long threadCpuNs()
{
    // Counts the calling thread alone, unlike ProbeReport::processCpuNs(), so work done by other
    // threads does not show up in a step.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// What the steps of one drawing strategy cost. The vectors grow together, one entry per step, so
// the same index means the same step in all of them.
struct TickFigures
{
    std::vector<double> wallMs, cpuMs;
    // CPU time of the handler alone and of the repaint alone.
    std::vector<double> handlerMs, repaintMs;
    // CPU time of the backgrounds' paint events within the repaint.
    std::vector<double> backgroundMs;
    // The rounded mean over all steps.
    int paintsPerTick = 0;
    // Paint events of the covered backgrounds since the window opened.
    int coveredPaints = 0;
};

// Steps per strategy, for both tick benchmarks and measureTicks(); main() sets it from --ticks, to
// at least 10.
int g_ticks = 600;

// One timed step: wall time (what the player waits) and this thread's CPU
// time (what the machine spends; less disturbed by other load).
void timedStep(Flight &flight, TickFigures &figures, int &paints)
{
    // A new flight starts before the first reading, so neither its time nor its paint events count
    // as part of the step.
    if (!flight.flying())
        flight.start();
    const int paintsBefore = flight.paints.total();
    const long long backgroundBefore = flight.backgroundPaints.totalNs();
    // The CPU readings enclose the wall readings. The one between handler and repaint splits the
    // step without a gap: the two parts add up to the step's CPU time.
    const long long c0 = threadCpuNs();
    const long long t0 = ProbeReport::nowNs();
    // Does the same as Flight::step(), written out here because a clock has to be read between its
    // two halves.
    flight.form->Timer1Timer(flight.form->Timer1);
    const long long cHandler = threadCpuNs();
    QCoreApplication::sendPostedEvents();
    const long long t1 = ProbeReport::nowNs();
    const long long c1 = threadCpuNs();
    paints += flight.paints.total() - paintsBefore;
    figures.wallMs.push_back((t1 - t0) / 1e6);
    figures.cpuMs.push_back((c1 - c0) / 1e6);
    figures.handlerMs.push_back((cHandler - c0) / 1e6);
    figures.repaintMs.push_back((c1 - cHandler) / 1e6);
    // The clock runs on through the whole life of the window; the difference is the share of this
    // step.
    figures.backgroundMs.push_back((flight.backgroundPaints.totalNs() - backgroundBefore) / 1e6);
    // After the last reading: leftovers of this window must not run during the other window's
    // step, which comes next.
    flight.settle();
}

// The game's window and the naive one side by side, stepped in turn, so
// that both see the same machine at the same moments.
void measureTicks(int n, TickFigures &real, TickFigures &naive)
{
    // Both windows stay open during the whole measurement, the second one 1000 pixels to the
    // right.
    Flight a(false, 0);
    Flight b(true, 1000);
    int paintsA = 0, paintsB = 0;
    for (int i = 0; i < n; ++i) {
        // The order changes from step to step, so that neither strategy gains from always running
        // first or second.
        if (i % 2) {
            timedStep(a, real, paintsA);
            timedStep(b, naive, paintsB);
        } else {
            timedStep(b, naive, paintsB);
            timedStep(a, real, paintsA);
        }
    }
    // With 1800 paint events in 600 steps this gives 3. The lower limit of 1 keeps an n of zero
    // from dividing by zero.
    real.paintsPerTick = int(std::lround(double(paintsA) / std::max(1, n)));
    naive.paintsPerTick = int(std::lround(double(paintsB) / std::max(1, n)));
    for (auto [flight, figures] : {std::pair{&a, &real}, std::pair{&b, &naive}}) {
        // Read from the counters directly, so the paints from opening the window and starting the
        // flight are included.
        figures->coveredPaints = flight->paints.count(flight->form->hintergrundmars)
                                 + flight->paints.count(flight->form->hintergrundvenus);
    }
}

void tickBenchmark(benchmark::State &state, bool naive)
{
    // Opening the window and starting the flight happen before the loop and are not part of any
    // iteration.
    Flight flight(naive);
    for (auto _ : state) {
        state.PauseTiming();
        // A restart falls within the pause, and outside the manual time as well.
        if (!flight.flying())
            flight.start();
        state.ResumeTiming();
        const long long t0 = ProbeReport::nowNs();
        flight.step();
        // The benchmarks are registered with manual time, so this value is what gets reported; the
        // library expects seconds, hence the division by 1e9.
        state.SetIterationTime((ProbeReport::nowNs() - t0) / 1e9);
        state.PauseTiming();
        flight.settle();
        state.ResumeTiming();
    }
}

void BM_Tick(benchmark::State &state)
{
    tickBenchmark(state, false);
}

void BM_TickNaiveBackgrounds(benchmark::State &state)
{
    tickBenchmark(state, true);
}

// The parts of a tick, alone and off screen.
void BM_TMeterSetValue(benchmark::State &state)
{
    TMeter meter;
    setupTarro(&meter);
    double v = 0.5;
    for (auto _ : state) {
        // A new value in every iteration, so that setValue() is not handed the one it already has.
        // It climbs from 0.5 in steps of 0.001 and starts over once past 1.2.
        v = v > 1.2 ? 0.5 : v + 0.001;
        meter.setValue(v);
    }
}

void BM_TProgBarSetValue(benchmark::State &state)
{
    TProgBar bar;
    setupFortschritt(&bar);
    double v = 0.0;
    for (auto _ : state) {
        // Climbs in steps of 0.2 and falls back to 0 after passing 99, so the value differs from
        // the previous one each time.
        v = v > 99.0 ? 0.0 : v + 0.2;
        bar.setValue(v);
    }
}

void BM_TLabelSetCaption(benchmark::State &state)
{
    TLabel label(nullptr, QStringLiteral("Zeit: 0,00 s"), Fonts::smallFonts(16), Qt::white);
    int n = 0;
    for (auto _ : state) {
        // The counter makes each text a new one: the first is 0.10, the next 0.20. Reading the
        // width afterwards keeps the result in use.
        label.setCaption(QStringLiteral("Zeit: %1 s").arg(++n / 10.0, 0, 'f', 2));
        benchmark::DoNotOptimize(label.width());
    }
}

void BM_TMeterConstruction(benchmark::State &state)
{
    for (auto _ : state) {
        // Made and destroyed inside the loop, so the figure holds both, and the set-up too.
        TMeter meter;
        setupTarro(&meter);
        benchmark::DoNotOptimize(meter.redrawCount());
    }
}

void BM_TForm1Construction(benchmark::State &state)
{
    for (auto _ : state) {
        // The form is not shown: this is building and destroying it, without any paint.
        TForm1 form;
        benchmark::DoNotOptimize(form.tarro);
    }
}

// Steps delivered by the real timer in `seconds` of a flight, and the same
// for a bare timer of the same kind running beside it.
struct Pacing
{
    // Delivered within the counted window, by the game's timer and by the bare one.
    int steps = 0, bareSteps = 0;
    // The longest wait between two steps, or from the start to the first.
    double largestMs = 0, bareLargestMs = 0;
    // False if the flight was over before the time was; the steps are then too few for a reason
    // other than pacing.
    bool stillFlying = false;
};

Pacing measurePacing(int seconds)
{
    // Uses a form of its own with the real timer left running, unlike Flight, which takes the
    // handler away.
    Pacing result;
    TForm1 form;
    PaintCounter paints;
    paints.watch(&form);
    form.show();
    spinUntil([&] { return paints.total() > 0; });
    spinUntil([] { return false; }, 300);

    std::vector<long long> steps, bare;
    // Ten steps a second and some to spare, 610 places for 60 s, so that the vectors need not grow
    // while the times are taken.
    steps.reserve(size_t(seconds) * 10 + 10);
    bare.reserve(size_t(seconds) * 10 + 10);
    // Stands in for the form's own handler and calls it. The time is noted first, so it tells when
    // the step was delivered, not when its work was done.
    form.Timer1->setOnTimer([&](QObject *sender) {
        steps.push_back(ProbeReport::nowNs());
        form.Timer1Timer(sender);
    });
    // Runs in the same thread and event loop as the game, so whatever holds up the loop delays
    // both timers; the comparison shows what is left to the game's own.
    QTimer bareTimer;
    bareTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bareTimer, &QTimer::timeout, [&] { bare.push_back(ProbeReport::nowNs()); });

    // Counted up to half an interval past the end, so that a tick due at
    // the very end is not lost to a race with the stop.
    const long long window = seconds * 1000000000LL + 50000000LL;
    QEventLoop loop;
    // Precise: a coarse single shot of a minute may fire seconds early.
    QTimer::singleShot(int(window / 1000000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // Read before the clicks, so that the first interval includes starting the flight.
    const long long t0 = ProbeReport::nowNs();
    form.Button1Click(&form);
    form.Button2Click(&form);
    bareTimer.start(100);
    loop.exec();
    result.stillFlying = form.Timer1->Enabled();

    // Starts from t0, so a late first step shows up in the largest interval too. Times past the
    // window are dropped, since the loop may end a little after it.
    const auto evaluate = [&](const std::vector<long long> &times, int &count, double &largest) {
        long long previous = t0;
        for (const long long t : times) {
            if (t - t0 > window)
                break;
            ++count;
            largest = std::max(largest, (t - previous) / 1e6);
            previous = t;
        }
    };
    evaluate(steps, result.steps, result.largestMs);
    evaluate(bare, result.bareSteps, result.bareLargestMs);
    return result;
}

// ------------------------------------------------------------------ table

Report readCpuFile(const QString &path)
{
    // Without a file the report is empty: the CPU figures become n/a and their targets count as
    // not met.
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return parseReport(f.readAll());
}

// A Markdown table whose columns fit their widest cell.
class Table
{
public:
    // Rows without a target pass true for `met`.
    void row(const QString &figure, const QString &game, const QString &baseline,
             const QString &comparison, const QString &target, bool met)
    {
        m_rows.push_back({figure, game, baseline, comparison, target,
                          met ? QStringLiteral("yes") : QStringLiteral("NO")});
    }

    void print() const
    {
        // The heading is treated as a row, so that it counts towards the column widths.
        std::vector<QStringList> all{{QStringLiteral("figure"), QStringLiteral("game"),
                                      QStringLiteral("baseline"), QStringLiteral("comparison"),
                                      QStringLiteral("target"), QStringLiteral("met")}};
        all.insert(all.end(), m_rows.begin(), m_rows.end());
        std::vector<int> widths(6, 0);
        for (const QStringList &r : all) {
            for (int i = 0; i < 6; ++i)
                widths[i] = std::max(widths[i], int(r[i].size()));
        }
        const auto line = [&](const QStringList &r) {
            QString text = QStringLiteral("|");
            for (int i = 0; i < 6; ++i) {
                const QString cell = i == 1 ? r[i].rightJustified(widths[i]) : r[i].leftJustified(widths[i]);
                text += QLatin1Char(' ') + cell + QStringLiteral(" |");
            }
            std::printf("%s\n", text.toUtf8().constData());
        };
        line(all.front());
        // The dashes also cover the spaces around a cell. A width of 5 gives 7 dashes, or 6 and
        // the colon that tells Markdown to align right.
        QString rule = QStringLiteral("|");
        for (int i = 0; i < 6; ++i) {
            // The figures are right-aligned.
            rule += i == 1 ? QString(widths[i] + 1, QLatin1Char('-')) + QStringLiteral(":|")
                           : QString(widths[i] + 2, QLatin1Char('-')) + QStringLiteral("|");
        }
        std::printf("%s\n", rule.toUtf8().constData());
        for (size_t i = 1; i < all.size(); ++i)
            line(all[i]);
    }

private:
    std::vector<QStringList> m_rows;
};

// A difference with its sign: "+9.4", "-0.1".
QString difference(double v, int decimals)
{
    // Tested first, because NAN fails v >= 0 and would be printed without passing for a missing
    // figure.
    if (std::isnan(v))
        return QStringLiteral("n/a");
    return (v >= 0 ? QStringLiteral("+") : QString()) + QString::number(v, 'f', decimals);
}

QString num(double v, int decimals)
{
    return std::isnan(v) ? QStringLiteral("n/a") : QString::number(v, 'f', decimals);
}

} // namespace

// Measures first and prints at the end. The probes run before this process has a QApplication, so
// no window of its own is open beside them; the benchmarks, the pacing run and the tick comparison
// follow one after another, so that they do not disturb each other.
int main(int argc, char *argv[])
{

    QString cpuFile;
    int pacingSeconds = 60;
    int startupRuns = 7;
    // Collects what is not a flag of this program; Google Benchmark gets the program's name and
    // these.
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Gives the text after the flag if the argument begins with it: "--ticks=300" gives "300",
        // another argument nothing.
        const auto value = [&](const char *flag) {
            return a.rfind(flag, 0) == 0 ? std::optional(a.substr(std::strlen(flag))) : std::nullopt;
        };
        if (const auto v = value("--cpu-file=")) {
            cpuFile = QString::fromStdString(*v);
        } else if (const auto v = value("--pacing-seconds=")) {
            pacingSeconds = std::max(0, std::stoi(*v));
        } else if (const auto v = value("--startup-runs=")) {
            startupRuns = std::max(0, std::stoi(*v));
        } else if (const auto v = value("--ticks=")) {
            g_ticks = std::max(10, std::stoi(*v));
        } else {
            // Still passed on below, so that the library adds the help for its own flags.
            if (a == "--help") {
                std::printf("mondlandung-bench [--cpu-file=F] [--pacing-seconds=N (60)] "
                            "[--startup-runs=N (7)] [--ticks=N (600)] [Google Benchmark flags]\n"
                            "Needs an X display; tools/bench/run.sh provides one and the CPU file.\n\n");
            }
            rest.push_back(argv[i]);
        }
    }
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    // Start-up and memory: separate processes, alternating, so both see the
    // same machine.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string gameProgram = (self.parent_path() / "mondlandung-bench-game").string();
    const std::string minimalProgram = (self.parent_path() / "mondlandung-bench-minimal").string();
    std::vector<Report> gameRuns, minimalRuns;
    // With --startup-runs=0 both summaries stay empty and the figures drawn from them show as n/a.
    for (int i = 0; i < startupRuns; ++i) {
        gameRuns.push_back(spawnProbe(gameProgram, {"first-paint"}));
        minimalRuns.push_back(spawnProbe(minimalProgram, {"first-paint"}));
    }
    const Report game = summarize(gameRuns);
    const Report minimal = summarize(minimalRuns);

    QApplication app(argc, argv);
    // The number of iterations is fixed, so both tick benchmarks fly the same number of steps
    // instead of one the library picks by speed.
    benchmark::RegisterBenchmark("Tick", BM_Tick)->Iterations(g_ticks)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TickNaiveBackgrounds", BM_TickNaiveBackgrounds)
        ->Iterations(g_ticks)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TMeter/setValue", BM_TMeterSetValue)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TProgBar/setValue", BM_TProgBarSetValue)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TLabel/setCaption", BM_TLabelSetCaption)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TMeter/construction", BM_TMeterConstruction)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TForm1/construction", BM_TForm1Construction)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    // Skipped with --pacing-seconds=0; all counts then stay zero, and the two pacing targets are
    // not met.
    Pacing pacing;
    if (pacingSeconds > 0)
        pacing = measurePacing(pacingSeconds);
    const Report cpu = readCpuFile(cpuFile);

    TickFigures real, naive;
    measureTicks(g_ticks, real, naive);

    // The probes report KiB; dividing by this gives MiB.
    constexpr double kMiB = 1024.0;
    Table table;

    // A missing figure becomes NAN here and in the rows below. Comparisons with NAN are false, so
    // such a row says NO instead of passing by accident.
    const double startGame = game.value("first_paint_ms", NAN);
    const double startMin = minimal.value("first_paint_ms", NAN);
    table.row("start-up to first paint, ms", num(startGame, 1), num(startMin, 1) + " minimal",
              "× " + num(startGame / startMin, 2), "≤ 1.5 ×", startGame <= 1.5 * startMin);

    const double rssFirst = game.value("rss_first_kib", NAN) / kMiB;
    const double rssMinFirst = minimal.value("rss_first_kib", NAN) / kMiB;
    table.row("peak RSS after first paint, MiB", num(rssFirst, 1), num(rssMinFirst, 1) + " minimal",
              difference(rssFirst - rssMinFirst, 1) + " MiB", "≤ +12 MiB",
              rssFirst - rssMinFirst <= 12);
    const double rssPlanets = game.value("rss_planets_kib", NAN) / kMiB;
    const double rssMinAfter = minimal.value("rss_after_kib", NAN) / kMiB;
    table.row("peak RSS after 3 planets, MiB", num(rssPlanets, 1), num(rssMinAfter, 1) + " minimal",
              difference(rssPlanets - rssMinAfter, 1) + " MiB", "≤ +20 MiB",
              rssPlanets - rssMinAfter <= 20);

    const double tickMedian = median(real.wallMs);
    const double naiveMedian = median(naive.wallMs);
    const double tickP95 = percentile(real.wallMs, 95);
    const double naiveP95 = percentile(naive.wallMs, 95);
    const double cpuMedian = median(real.cpuMs);
    const double naiveCpuMedian = median(naive.cpuMs);
    // Both conditions must hold: 0.25 ms against 2.5 ms is 10 times faster and meets them, 0.25 ms
    // against 1.5 ms is only 6 times faster and does not.
    table.row("tick + repaint, median, ms", num(tickMedian, 3), num(naiveMedian, 3) + " naive",
              num(naiveMedian / tickMedian, 1) + " × faster", "≤ 0.3 ms, ≥ 8 ×",
              tickMedian <= 0.3 && naiveMedian / tickMedian >= 8);
    table.row("tick + repaint, 95th pct, ms", num(tickP95, 3), num(naiveP95, 3) + " naive",
              num(naiveP95 / tickP95, 1) + " × faster", "–", true);
    table.row("tick + repaint, CPU median, ms", num(cpuMedian, 3), num(naiveCpuMedian, 3) + " naive",
              num(naiveCpuMedian / cpuMedian, 1) + " × less", "–", true);
    // Each part has its own median, so the parts need not add up exactly to the CPU median above.
    table.row("  of it the handler, CPU, ms", num(median(real.handlerMs), 3),
              num(median(naive.handlerMs), 3) + " naive", "", "–", true);
    table.row("  of it the repaint, CPU, ms", num(median(real.repaintMs), 3),
              num(median(naive.repaintMs), 3) + " naive", "", "–", true);
    // Part of the repaint row above, not an addition to it.
    const double backgrounds = median(real.backgroundMs);
    const double naiveBackgrounds = median(naive.backgroundMs);
    table.row("    of that the backgrounds, ms", num(backgrounds, 3), num(naiveBackgrounds, 3) + " naive",
              num(naiveBackgrounds / backgrounds, 1) + " × less", "–", true);

    // One key stands for the whole CPU file: without it both CPU rows count as not met and the
    // closing text says so.
    const bool haveCpu = cpu.contains(QStringLiteral("game_idle_pct"));
    const double idle = cpu.value("game_idle_pct", NAN);
    const double idleMin = cpu.value("minimal_idle_pct", NAN);
    const double flying = cpu.value("game_flight_pct", NAN);
    const double tickingMin = cpu.value("minimal_tick_pct", NAN);
    table.row("CPU idle, % of a core", num(idle, 3), num(idleMin, 3) + " minimal",
              difference(idle - idleMin, 3), "≤ 0.1 %", haveCpu && idle <= 0.1);
    table.row("CPU in flight, % of a core", num(flying, 3), num(tickingMin, 3) + " minimal ticking",
              difference(flying - tickingMin, 3), "≤ 1 %", haveCpu && flying <= 1.0);

    // The target is judged for a run of exactly 60 s, where 599 to 601 steps meet it; any other
    // length shows NO.
    table.row(qPrintable(QStringLiteral("steps in %1 s").arg(pacingSeconds)),
              QString::number(pacing.steps), QString::number(pacing.bareSteps) + " bare timer",
              difference(pacing.steps - pacing.bareSteps, 0), "600 ± 1 in 60 s",
              pacingSeconds == 60 && std::abs(pacing.steps - 600) <= 1);
    // Without a step the largest interval stays 0, which would pass the limit; hence the test for
    // steps.
    table.row("largest step interval, ms", num(pacing.largestMs, 1),
              num(pacing.bareLargestMs, 1) + " bare timer",
              difference(pacing.largestMs - pacing.bareLargestMs, 1) + " ms", "≤ 110 ms",
              pacing.steps > 0 && pacing.largestMs <= 110);
    table.print();

    // The texts made by qPrintable() live until the end of the whole call, so they may be passed
    // to printf directly but not kept.
    std::printf("\nstart-up runs: %d each, median times, largest peaks (%s of the game's first paints "
                "came at the final window size); ticks: %d per strategy, interleaved (%d / %d "
                "paint events per tick); CPU over %s s%s\n",
                startupRuns, qPrintable(num(game.value("runs_at_final_size", NAN), 0)), g_ticks,
                real.paintsPerTick, naive.paintsPerTick,
                qPrintable(num(cpu.value("seconds", NAN), 0)), haveCpu ? "" : " (not measured)");
    std::printf("paint events of the covered backgrounds since the windows opened: %d game, %d naive\n",
                real.coveredPaints, naive.coveredPaints);
    std::printf("backgrounds painted at first paint: Moon %s, Mars %s, Venus %s\n",
                qPrintable(num(game.value("paints_moon", NAN), 0)),
                qPrintable(num(game.value("paints_mars", NAN), 0)),
                qPrintable(num(game.value("paints_venus", NAN), 0)));
    // The idle figure is set against the minimal program's later peak, the same one as in the
    // three-planets row.
    std::printf("peak RSS 0.5 s after the first paint: %s MiB (+ %s over the minimal program)\n",
                qPrintable(num(game.value("rss_idle_kib", NAN) / kMiB, 1)),
                qPrintable(num((game.value("rss_idle_kib", NAN) - minimal.value("rss_after_kib", NAN)) / kMiB, 1)));
    std::printf("planet change with repaint, after the pointer came near, ms: Mars %s, Venus %s, Moon %s\n",
                qPrintable(num(game.value("planet_mars_ms", NAN), 1)),
                qPrintable(num(game.value("planet_venus_ms", NAN), 1)),
                qPrintable(num(game.value("planet_moon_ms", NAN), 1)));
    if (cpu.contains(QStringLiteral("game_hwm_kib"))) {
        std::printf("the real program's peak RSS after the CPU runs: %s MiB\n",
                    qPrintable(num(cpu.value("game_hwm_kib") / kMiB, 1)));
    }
    // Tells the reader that missing steps come from the end of the flight, not from a slow timer.
    if (pacingSeconds > 0 && !pacing.stillFlying)
        std::printf("note: the flight ended before the pacing run did\n");
    benchmark::Shutdown();
    return 0;
}
