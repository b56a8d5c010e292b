// mondlandung-bench-game: the game's own start-up (as in the game's main,
// in a program linked like the game), watched for its first paint;
// tools/bench/run.sh starts it and reads what it reports.
//   mondlandung-bench-game first-paint SPAWN_NS

#include "PaintCounter.h"
#include "ProbeReport.h"

#include "game/Unit1.h"
#include "platform/controls/TApplication.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TImage.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QTimer>

#include <cstring>

namespace {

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
        // Once the Moon is at its final sharpness (a box larger than the
        // build's copy is decoded off the GUI thread), the peak so far.
        settle();
    }

    void settle()
    {
        if (!m_form->hintergrund->isPrepared() && ++m_waits < 200) {
            QTimer::singleShot(25, this, &GameFirstPaint::settle);
            return;
        }
        ProbeReport::put("rss_settled_kib", ProbeReport::peakRssKiB());
        // A while later, untouched, then the pointer moves onto "Planeten
        // ändern" and clicks it three times.
        QTimer::singleShot(500, this, &GameFirstPaint::approach);
    }

    void approach()
    {
        using namespace ProbeReport;
        put("rss_idle_kib", peakRssKiB());
        put("final_width", m_form->width());
        put("final_height", m_form->height());
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(m_form->planetaendern, &enter);
        QTimer::singleShot(300, this, &GameFirstPaint::visitPlanets);
    }

    void visitPlanets()
    {
        using namespace ProbeReport;
        // What the player waits for after pressing the button.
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
    int m_waits = 0;
};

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

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2 || std::strcmp(argv[1], "first-paint") != 0)
        return 2;
    return runGameProbe(argc >= 3 ? argv[2] : nullptr);
}
