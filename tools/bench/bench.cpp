// mondlandung-bench: start-up, memory, per-tick cost and pacing of the game,
// each beside a baseline measured in the same run, printed as one table.
// Needs a real X display (run it through tools/bench/run.sh, which also
// measures the CPU use of the real program and hands it in).
//
//   mondlandung-bench [--cpu-file=F] [--pacing-seconds=N] [--startup-runs=N]
//                     [--ticks=N] [Google Benchmark flags]
//   mondlandung-bench first-paint SPAWN_NS      (start-up probe, internal)

#include "NaiveBackgrounds.h"
#include "ProbeReport.h"

#include "game/Unit1.h"
#include "instruments/InstrumentSetup.h"
#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/Fonts.h"
#include "platform/TApplication.h"
#include "platform/TImage.h"
#include "platform/TLabel.h"
#include "platform/TTimer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// ---------------------------------------------------------------- probes

// Counts the paint events of every widget it watches.
class PaintCounter : public QObject
{
public:
    void watch(QWidget *w) { w->installEventFilter(this); }
    int count(const QObject *w) const { return m_counts.value(w); }
    int total() const { return m_total; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++m_counts[watched];
            ++m_total;
        }
        return false;
    }

private:
    QHash<const QObject *, int> m_counts;
    int m_total = 0;
};

// Reports once the main window has been painted for the first time, then
// visits the other planets.
class GameFirstPaint : public QObject
{
public:
    GameFirstPaint(TForm1 *form, long long spawnedAt) : m_form(form), m_spawnedAt(spawnedAt)
    {
        for (TImage *bg : {form->hintergrund, form->hintergrundmars, form->hintergrundvenus})
            m_paints.watch(bg);
        // The Moon covers the whole client area, so the window itself may
        // never be painted: any control's paint starts the pass.
        form->installEventFilter(this);
        for (QWidget *w : form->findChildren<QWidget *>())
            w->installEventFilter(this);
        // A probe that never sees a paint must not hang the benchmark.
        QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Every control is painted and the back buffer flushed within
            // the same pass; a zero timer runs after it.
            QTimer::singleShot(0, this, &GameFirstPaint::report);
        }
        return false;
    }

private:
    void report()
    {
        using namespace ProbeReport;
        put("first_paint_ms", (nowNs() - m_spawnedAt) / 1e6);
        put("rss_first_kib", peakRssKiB());
        put("client_width", m_form->width());
        put("client_height", m_form->height());
        put("paints_moon", m_paints.count(m_form->hintergrund));
        put("paints_mars", m_paints.count(m_form->hintergrundmars));
        put("paints_venus", m_paints.count(m_form->hintergrundvenus));
        // What the player waits for after pressing "Planeten ändern".
        for (const char *key : {"planet_mars_ms", "planet_venus_ms", "planet_moon_ms"}) {
            const long long t0 = nowNs();
            m_form->planetaendernClick(m_form);
            m_form->repaint();
            put(key, (nowNs() - t0) / 1e6);
        }
        put("rss_planets_kib", peakRssKiB());
        QCoreApplication::quit();
    }

    TForm1 *m_form;
    long long m_spawnedAt;
    PaintCounter m_paints;
    bool m_seen = false;
};

// The game's own start-up (as in the game's main), watched from outside.
int runGameProbe(const char *spawnArg)
{
    const long long spawnedAt = ProbeReport::spawnedAtNs(spawnArg);
    int argc = 1;
    char name[] = "mondlandung";
    char *argv[] = {name, nullptr};
    TApplication Application(argc, argv);
    Application.Initialize();
    Application.MainFormOnTaskBar = true;
    TForm1 *Form1 = nullptr;
    Application.CreateForm(Form1);
    GameFirstPaint probe(Form1, spawnedAt);
    return Application.Run();
}

using Report = QMap<QString, double>;

// Starts `program` with `args` plus the spawn time and reads its report.
Report spawnProbe(const std::string &program, std::vector<std::string> args)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    args.insert(args.begin(), program);
    args.push_back(std::to_string(ProbeReport::nowNs()));
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; rc == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    close(out[0]);
    if (rc == 0)
        waitpid(pid, nullptr, 0);

    Report report;
    for (const QByteArray &line : text.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            report.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toDouble());
    }
    return report;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p / 100.0 * v.size())) - 1);
    return v[i];
}

// Median of every key over the runs.
Report medianReport(const std::vector<Report> &runs)
{
    Report result;
    if (runs.empty())
        return result;
    for (const QString &key : runs.front().keys()) {
        std::vector<double> values;
        for (const Report &r : runs)
            values.push_back(r.value(key, NAN));
        result.insert(key, median(values));
    }
    return result;
}

// ------------------------------------------------------- in-process parts

// Runs the event loop until `done` holds or `ms` have passed.
template <typename Done>
bool spinUntil(Done done, int ms = 5000)
{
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
    std::unique_ptr<TForm1> form;
    std::unique_ptr<NaiveBackgrounds> naive;
    PaintCounter paints;

    explicit Flight(bool naiveBackgrounds)
    {
        form = std::make_unique<TForm1>();
        if (naiveBackgrounds) {
            naive = std::make_unique<NaiveBackgrounds>();
            naive->attach(form->hintergrundvenus, QStringLiteral(":/pictures/venus.jpg"));
            naive->attach(form->hintergrundmars, QStringLiteral(":/pictures/mars.jpg"));
            naive->attach(form->hintergrund, QStringLiteral(":/pictures/mond.jpg"));
        }
        for (QObject *child : form->children()) {
            if (child->isWidgetType())
                paints.watch(static_cast<QWidget *>(child));
        }
        form->show();
        spinUntil([&] { return paints.total() > 0; });
        // Let the size settle (no window manager: no frame) and the first
        // paint flush.
        spinUntil([] { return false; }, 300);
        start();
    }

    void start()
    {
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
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // One flight step and the repaint of what it changed.
    void step()
    {
        form->Timer1Timer(form->Timer1);
        QCoreApplication::sendPostedEvents();
    }

    bool flying() const { return form->Timer1->Enabled(); }
};

struct TickFigures
{
    std::vector<double> samplesMs;
    int paintsPerTick = 0;
};

TickFigures g_tickReal;
TickFigures g_tickNaive;
int g_ticks = 600;

void tickBenchmark(benchmark::State &state, bool naive, TickFigures &figures)
{
    Flight flight(naive);
    figures.samplesMs.clear();
    int paintsInSteps = 0;
    for (auto _ : state) {
        if (!flight.flying()) {
            state.PauseTiming();
            flight.start();
            state.ResumeTiming();
        }
        const int paintsBefore = flight.paints.total();
        const long long t0 = ProbeReport::nowNs();
        flight.step();
        const long long t1 = ProbeReport::nowNs();
        paintsInSteps += flight.paints.total() - paintsBefore;
        figures.samplesMs.push_back((t1 - t0) / 1e6);
        state.SetIterationTime((t1 - t0) / 1e9);
        state.PauseTiming();
        flight.settle();
        state.ResumeTiming();
    }
    // Paint events inside the timed step: proof that the repaint is in it.
    figures.paintsPerTick = int(std::lround(double(paintsInSteps)
                                            / std::max<size_t>(1, figures.samplesMs.size())));
    state.counters["paints/tick"] = figures.paintsPerTick;
}

void BM_Tick(benchmark::State &state)
{
    tickBenchmark(state, false, g_tickReal);
}

void BM_TickNaiveBackgrounds(benchmark::State &state)
{
    tickBenchmark(state, true, g_tickNaive);
}

// The parts of a tick, alone and off screen.
void BM_TMeterSetValue(benchmark::State &state)
{
    TMeter meter;
    setupTarro(&meter);
    double v = 0.5;
    for (auto _ : state) {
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
        v = v > 99.0 ? 0.0 : v + 0.2;
        bar.setValue(v);
    }
}

void BM_TLabelSetCaption(benchmark::State &state)
{
    TLabel label(nullptr, QStringLiteral("Zeit: 0,00 s"), Fonts::smallFonts(16), Qt::white);
    int n = 0;
    for (auto _ : state) {
        label.setCaption(QStringLiteral("Zeit: %1 s").arg(++n / 10.0, 0, 'f', 2));
        benchmark::DoNotOptimize(label.width());
    }
}

void BM_TMeterConstruction(benchmark::State &state)
{
    for (auto _ : state) {
        TMeter meter;
        setupTarro(&meter);
        benchmark::DoNotOptimize(meter.redrawCount());
    }
}

void BM_TForm1Construction(benchmark::State &state)
{
    for (auto _ : state) {
        TForm1 form;
        benchmark::DoNotOptimize(form.tarro);
    }
}

// Steps delivered by the real timer in `seconds` of a flight, and the same
// for a bare timer of the same kind running beside it.
struct Pacing
{
    int steps = 0, bareSteps = 0;
    double largestMs = 0, bareLargestMs = 0;
    bool stillFlying = false;
};

Pacing measurePacing(int seconds)
{
    Pacing result;
    TForm1 form;
    PaintCounter paints;
    paints.watch(&form);
    form.show();
    spinUntil([&] { return paints.total() > 0; });
    spinUntil([] { return false; }, 300);

    std::vector<long long> steps, bare;
    steps.reserve(size_t(seconds) * 10 + 10);
    bare.reserve(size_t(seconds) * 10 + 10);
    form.Timer1->setOnTimer([&](QObject *sender) {
        steps.push_back(ProbeReport::nowNs());
        form.Timer1Timer(sender);
    });
    QTimer bareTimer;
    bareTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bareTimer, &QTimer::timeout, [&] { bare.push_back(ProbeReport::nowNs()); });

    // Counted up to half an interval past the end, so that a tick due at
    // the very end is not lost to a race with the stop.
    const long long window = seconds * 1000000000LL + 50000000LL;
    QEventLoop loop;
    QTimer::singleShot(int(window / 1000000), &loop, &QEventLoop::quit);
    const long long t0 = ProbeReport::nowNs();
    form.Button1Click(&form);
    form.Button2Click(&form);
    bareTimer.start(100);
    loop.exec();
    result.stillFlying = form.Timer1->Enabled();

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
    Report r;
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            r.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toDouble());
    }
    return r;
}

void row(const char *figure, const QString &game, const QString &baseline,
         const QString &comparison, const char *target, bool met)
{
    std::printf("| %-34s | %12s | %-24s | %-14s | %-18s | %-4s |\n", figure, qPrintable(game),
                qPrintable(baseline), qPrintable(comparison), target, met ? "yes" : "NO");
}

QString num(double v, int decimals)
{
    return std::isnan(v) ? QStringLiteral("n/a") : QString::number(v, 'f', decimals);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "first-paint") == 0)
        return runGameProbe(argc >= 3 ? argv[2] : nullptr);

    QString cpuFile;
    int pacingSeconds = 60;
    int startupRuns = 7;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--cpu-file=", 0) == 0)
            cpuFile = QString::fromStdString(a.substr(11));
        else if (a.rfind("--pacing-seconds=", 0) == 0)
            pacingSeconds = std::stoi(a.substr(17));
        else if (a.rfind("--startup-runs=", 0) == 0)
            startupRuns = std::max(0, std::stoi(a.substr(15)));
        else if (a.rfind("--ticks=", 0) == 0)
            g_ticks = std::max(10, std::stoi(a.substr(8)));
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    // Start-up and memory: separate processes, alternating, so both see the
    // same machine.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string minimalProgram = (self.parent_path() / "mondlandung-bench-minimal").string();
    std::vector<Report> gameRuns, minimalRuns;
    for (int i = 0; i < startupRuns; ++i) {
        gameRuns.push_back(spawnProbe(self.string(), {"first-paint"}));
        minimalRuns.push_back(spawnProbe(minimalProgram, {"first-paint"}));
    }
    const Report game = medianReport(gameRuns);
    const Report minimal = medianReport(minimalRuns);

    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("Tick", BM_Tick)->Iterations(g_ticks)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TickNaiveBackgrounds", BM_TickNaiveBackgrounds)
        ->Iterations(g_ticks)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TMeter/setValue", BM_TMeterSetValue)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TProgBar/setValue", BM_TProgBarSetValue)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TLabel/setCaption", BM_TLabelSetCaption)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TMeter/construction", BM_TMeterConstruction)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TForm1/construction", BM_TForm1Construction)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    Pacing pacing;
    if (pacingSeconds > 0)
        pacing = measurePacing(pacingSeconds);
    const Report cpu = readCpuFile(cpuFile);

    constexpr double kMiB = 1024.0;
    std::printf("\n");
    std::printf("| %-34s | %12s | %-24s | %-14s | %-18s | %-4s |\n", "figure", "game", "baseline",
                "comparison", "target", "met");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(14, '-').c_str(),
                std::string(26, '-').c_str(), std::string(16, '-').c_str(),
                std::string(20, '-').c_str(), std::string(6, '-').c_str());

    const double startGame = game.value("first_paint_ms", NAN);
    const double startMin = minimal.value("first_paint_ms", NAN);
    row("start-up to first paint, ms", num(startGame, 1), num(startMin, 1) + " minimal",
        QStringLiteral("× ") + num(startGame / startMin, 2), "≤ 1.5 ×", startGame <= 1.5 * startMin);

    const double rssFirst = game.value("rss_first_kib", NAN) / kMiB;
    const double rssMinFirst = minimal.value("rss_first_kib", NAN) / kMiB;
    row("peak RSS after first paint, MiB", num(rssFirst, 1), num(rssMinFirst, 1) + " minimal",
        QStringLiteral("+ %1 MiB").arg(num(rssFirst - rssMinFirst, 1)), "≤ +12 MiB",
        rssFirst - rssMinFirst <= 12);
    const double rssPlanets = game.value("rss_planets_kib", NAN) / kMiB;
    const double rssMinAfter = minimal.value("rss_after_kib", NAN) / kMiB;
    row("peak RSS after 3 planets, MiB", num(rssPlanets, 1), num(rssMinAfter, 1) + " minimal",
        QStringLiteral("+ %1 MiB").arg(num(rssPlanets - rssMinAfter, 1)), "≤ +20 MiB",
        rssPlanets - rssMinAfter <= 20);

    const double tickMedian = median(g_tickReal.samplesMs);
    const double naiveMedian = median(g_tickNaive.samplesMs);
    const double tickP95 = percentile(g_tickReal.samplesMs, 95);
    const double naiveP95 = percentile(g_tickNaive.samplesMs, 95);
    row("tick + repaint, median, ms", num(tickMedian, 3), num(naiveMedian, 3) + " naive",
        QStringLiteral("%1 × faster").arg(num(naiveMedian / tickMedian, 1)), "≤ 0.3 ms, ≥ 8 ×",
        tickMedian <= 0.3 && naiveMedian / tickMedian >= 8);
    row("tick + repaint, 95th pct, ms", num(tickP95, 3), num(naiveP95, 3) + " naive",
        QStringLiteral("%1 × faster").arg(num(naiveP95 / tickP95, 1)), "–", true);

    const bool haveCpu = cpu.contains(QStringLiteral("game_idle_pct"));
    const double idle = cpu.value("game_idle_pct", NAN);
    const double flying = cpu.value("game_flight_pct", NAN);
    row("CPU idle, % of a core", num(idle, 3), num(cpu.value("minimal_idle_pct", NAN), 3) + " minimal",
        QStringLiteral("+ %1").arg(num(idle - cpu.value("minimal_idle_pct", NAN), 3)), "≤ 0.1 %",
        haveCpu && idle <= 0.1);
    row("CPU in flight, % of a core", num(flying, 3),
        num(cpu.value("minimal_tick_pct", NAN), 3) + " minimal ticking",
        QStringLiteral("+ %1").arg(num(flying - cpu.value("minimal_tick_pct", NAN), 3)), "≤ 1 %",
        haveCpu && flying <= 1.0);

    const QString over = QStringLiteral("steps in %1 s").arg(pacingSeconds);
    row(qPrintable(over), QString::number(pacing.steps),
        QString::number(pacing.bareSteps) + " bare timer",
        QStringLiteral("%1").arg(pacing.steps - pacing.bareSteps, 0, 10),
        "600 ± 1 in 60 s", std::abs(pacing.steps - pacingSeconds * 10) <= 1);
    row("largest step interval, ms", num(pacing.largestMs, 1),
        num(pacing.bareLargestMs, 1) + " bare timer",
        QStringLiteral("+ %1 ms").arg(num(pacing.largestMs - pacing.bareLargestMs, 1)), "≤ 110 ms",
        pacing.steps > 0 && pacing.largestMs <= 110);

    std::printf("\nstart-up runs: %d each, medians; ticks: %d per strategy (%d / %d paint "
                "events per tick); CPU over %s s%s\n",
                startupRuns, g_ticks, g_tickReal.paintsPerTick, g_tickNaive.paintsPerTick,
                qPrintable(num(cpu.value("seconds", NAN), 0)), haveCpu ? "" : " (not measured)");
    std::printf("backgrounds painted at first paint: Moon %s, Mars %s, Venus %s\n",
                qPrintable(num(game.value("paints_moon", NAN), 0)),
                qPrintable(num(game.value("paints_mars", NAN), 0)),
                qPrintable(num(game.value("paints_venus", NAN), 0)));
    std::printf("planet change with repaint, ms: Mars %s, Venus %s, Moon %s\n",
                qPrintable(num(game.value("planet_mars_ms", NAN), 1)),
                qPrintable(num(game.value("planet_venus_ms", NAN), 1)),
                qPrintable(num(game.value("planet_moon_ms", NAN), 1)));
    if (pacingSeconds > 0 && !pacing.stillFlying)
        std::printf("note: the flight ended before the pacing run did\n");
    benchmark::Shutdown();
    return 0;
}
