// Long runs: a climbing flight of a million steps, a restoring timer left
// on for a simulated day, an engine doubled through the whole double range,
// and many Start/Reset cycles. Nothing may crash, convert out of range (the
// sanitizer build checks that), grow the heap, or leave the window unable
// to answer.
//
//   MONDLANDUNG_LONGRUN_STEPS  steps of the climbing flight (default 1000000)
//   MONDLANDUNG_LONGRUN_TICKS  restoring ticks (default 864000, a day at 100 ms)

#include "Replay.h"

#include "game/Unit1.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TEdit.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TTimer.h"
#include "WindowPixels.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#if defined(__SANITIZE_ADDRESS__)
// From ASan's allocator; its header does not come with every compiler.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

long long envCount(const char *name, long long fallback)
{
    bool ok = false;
    const long long v = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && v > 0 ? v : fallback;
}

// Bytes of heap in use right now, from the allocator itself: exact, and
// blind to pages the allocator merely keeps.
long long heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return (long long)__sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return (long long)(m.uordblks + m.hblkhd); // large blocks are mapped apart
#endif
}

long long residentKiB()
{
    long long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

// A long stretch may leave a few caches filled (the allocator's, Qt's
// text layout; about 150 KiB over a day of parachute clicks, levelling
// off); anything that grows with the number of steps goes far beyond this.
constexpr long long kHeapSlack = 512 * 1024;

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void cheat(TForm1 &f, const QString &code)
{
    f.Label1->click();
    f.console->setText(code);
    f.cheateingabe->click();
}

// The window draws its picture: the height readout in white over the
// background, and the lander where it is.
void checkDrawn(TForm1 &f)
{
    const QImage img = WindowPixels::shot(f);
    QCOMPARE(img.size(), f.size());
    QVERIFY2(WindowPixels::near(img, f.distanz->geometry(), Qt::white, 16) >= 20, "no readout drawn");
    if (!f.lande->Visible())
        return;
    const QRect lander = f.lande->box();
    const QImage plain = img.copy(lander);
    f.lande->setVisible(false);
    const QImage without = WindowPixels::shot(f).copy(lander);
    f.lande->setVisible(true);
    QVERIFY2(WindowPixels::differing(plain, without, plain.rect()) > lander.width() * lander.height() / 10,
             "no lander drawn");
}

// Shows the window, lets it take its run-time size and paints it, so that
// the pictures are decoded for that size before any heap is counted.
void showPainted(TForm1 &f)
{
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_COMPARE(f.frameGeometry().size(), TForm1::kOuterSize);
    QCoreApplication::processEvents();
    checkDrawn(f);
}

// The window must still take events: a posted timer fires and the real
// Timer1 drives a flight through the event loop.
void checkWindowAnswers(TForm1 &f)
{
    f.Button4->click();
    QVERIFY(f.resetted);
    QCOMPARE(f.hoehe, 50000.0);
    QCOMPARE(f.lande->Top(), 100);
    bool fired = false;
    QTimer::singleShot(0, &f, [&fired] { fired = true; });
    QTRY_VERIFY_WITH_TIMEOUT(fired, 60000);
    f.Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(f.zeit > 0, 60000);
    QVERIFY(f.distanz->Caption().startsWith(QStringLiteral("Höhe über der  Oberfläche: 4")));
    checkDrawn(f);
    f.Button4->click();
}

} // namespace

class TestLongRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
    void climbingFlightOfAMillionSteps();
    void restoringTimerForADay();
    void engineDoubledThroughTheWholeRange();
    void manyStartResetCycles();
};

void TestLongRun::climbingFlightOfAMillionSteps()
{
    const long long steps = envCount("MONDLANDUNG_LONGRUN_STEPS", 1'000'000);
    const long long warmUp = std::min(steps / 10, 20'000LL) / 1000 * 1000;
    TForm1 f;
    showPainted(f);
    cheat(f, QStringLiteral("zub"));
    cheat(f, QStringLiteral("yhx"));
    f.Button2->click();
    f.Button1->click();

    long long heapAfterWarmUp = 0, rssAfterWarmUp = 0, peakHeap = 0;
    for (long long i = 1; i <= steps; ++i) {
        f.Timer1->tick();
        if (!sameBits(f.hoehe, double(50000.0L - f.streckegeschaft)))
            QFAIL(qPrintable(QStringLiteral("step %1: height %2 at distance %3")
                                 .arg(i).arg(f.hoehe, 0, 'g', 17).arg(f.streckegeschaft, 0, 'g', 17)));
        if (i % 1000 == 0)
            QCoreApplication::processEvents(); // paints, as the message loop would
        if (i == warmUp) {
            heapAfterWarmUp = heapInUse();
            rssAfterWarmUp = residentKiB();
        } else if (i > warmUp && i % 10'000 == 0) {
            peakHeap = std::max(peakHeap, heapInUse());
        }
    }
    QCoreApplication::processEvents();
    const long long heapAtEnd = heapInUse();
    const long long rssAtEnd = residentKiB();
    qInfo("%lld steps: heap in use %lld -> %lld bytes (peak %lld), resident %lld -> %lld KiB",
          steps, heapAfterWarmUp, heapAtEnd, peakHeap, rssAfterWarmUp, rssAtEnd);

    QVERIFY(f.Timer1->Enabled());
    QVERIFY(!f.resetted);
    QCOMPARE(f.treibstoff, 10000);
    QVERIFY(f.geschwindigkeit < 0);
    QVERIFY(f.streckegeschaft < 0);
    QVERIFY(std::isfinite(f.streckegeschaft));
    QCOMPARE(f.lande->Top(), int(std::trunc(f.streckegeschaft / 100 + 100)));
    const QRegularExpression readout(QStringLiteral("^Höhe über der  Oberfläche: [0-9](,[0-9]+)?E[0-9]{2} m$|"
                                                    "^Höhe über der  Oberfläche: [0-9]+,[0-9]{2} m$"));
    QVERIFY2(readout.match(f.distanz->Caption()).hasMatch(), qPrintable(f.distanz->Caption()));
    QVERIFY2(heapAtEnd - heapAfterWarmUp < kHeapSlack,
             qPrintable(QStringLiteral("heap grew by %1 bytes").arg(heapAtEnd - heapAfterWarmUp)));
    QVERIFY2(peakHeap - heapAfterWarmUp < kHeapSlack,
             qPrintable(QStringLiteral("heap peaked %1 bytes above").arg(peakHeap - heapAfterWarmUp)));
    checkWindowAnswers(f);
}

void TestLongRun::restoringTimerForADay()
{
    const long long ticks = envCount("MONDLANDUNG_LONGRUN_TICKS", 864'000);
    TForm1 f;
    showPainted(f);
    cheat(f, QStringLiteral("mendup"));
    f.Button1->click();
    QVERIFY(f.fallschirmreparation->Enabled());

    // The parachute is deployed and dropped again and again, as a player
    // hammering the button would, with the restorer stowing it each time.
    long long heapBefore = 0;
    for (long long i = 1; i <= ticks; ++i) {
        if (i % 3 == 0)
            f.fallschiermenter->click();
        f.fallschirmreparation->tick();
        if (f.fallschierm != QLatin1String("eingefahren") && f.fallschierm != QLatin1String("ausgefahren"))
            QFAIL(qPrintable(QStringLiteral("tick %1: parachute %2").arg(i).arg(f.fallschierm)));
        if (i % 1000 == 0)
            QCoreApplication::processEvents(); // as the message loop would between ticks
        if (i == ticks / 10)
            heapBefore = heapInUse();
    }
    QCoreApplication::processEvents();
    const long long heapAfter = heapInUse();
    qInfo("%lld restoring ticks: heap in use %lld -> %lld bytes", ticks, heapBefore, heapAfter);
    QVERIFY2(heapAfter - heapBefore < kHeapSlack,
             qPrintable(QStringLiteral("heap grew by %1 bytes").arg(heapAfter - heapBefore)));
    QVERIFY(f.fallschirmreparation->Enabled());
    const QString caption = f.fallschiermenter->Caption();
    QVERIFY2(caption == QLatin1String("abwerfen") || caption == QLatin1String("auswerfen"), qPrintable(caption));
    checkWindowAnswers(f);
    QVERIFY(!f.fallschirmreparation->Enabled());
}

// Doubling the engine every 20 steps drives velocity, distance, sprite
// tops and instruments through every magnitude up to infinity in one
// flight: every number-to-text and float-to-int conversion sees them all.
void TestLongRun::engineDoubledThroughTheWholeRange()
{
    TForm1 f;
    showPainted(f);
    cheat(f, QStringLiteral("yhx"));
    f.Button2->click();
    f.Button1->click();
    const QString num = QStringLiteral("(-?[0-9]+,[0-9]{2}|-?[0-9](,[0-9]+)?E[0-9]{2,}|-?INF)");
    const QRegularExpression height(QStringLiteral("^Höhe über der  Oberfläche: %1 m$").arg(num));
    const QRegularExpression speed(QStringLiteral("^Geschwindigkeit: %1 m/s$").arg(num));
    int step = 0;
    while (!std::isinf(f.geschwindigkeit)) {
        if (++step % 20 == 0)
            cheat(f, QStringLiteral("zub"));
        f.Timer1->tick();
        QVERIFY2(height.match(f.distanz->Caption()).hasMatch(), qPrintable(f.distanz->Caption()));
        QVERIFY2(speed.match(f.geschwindigkeitaus->Caption()).hasMatch(), qPrintable(f.geschwindigkeitaus->Caption()));
        QVERIFY(sameBits(f.hoehe, double(50000.0L - f.streckegeschaft)));
        QVERIFY(step < 100'000);
    }
    for (int i = 0; i < 100; ++i)
        f.Timer1->tick();
    QVERIFY(f.Timer1->Enabled()); // an infinite climb never touches down
    QCOMPARE(f.lande->Top(), std::numeric_limits<int>::min());
    QCOMPARE(f.geschwindigkeitaus->Caption(), QStringLiteral("Geschwindigkeit: -INF m/s"));
    qInfo("infinite after %d steps", step);
    checkWindowAnswers(f);
    QCOMPARE(f.gRakete, 12.0);
}

void TestLongRun::manyStartResetCycles()
{
    TForm1 f;
    showPainted(f);
    long long heapBefore = 0;
    const int cycles = 20'000;
    for (int i = 1; i <= cycles; ++i) {
        f.Button1->click();
        f.Timer1->tick();
        if (i % 7 == 0)
            f.planetaendern->click(); // ignored: a flight runs
        f.Button4->click();
        if (i % 5 == 0)
            f.planetaendern->click();
        if (i % 100 == 0)
            QCoreApplication::processEvents();
        if (i == cycles / 10)
            heapBefore = heapInUse();
    }
    QCoreApplication::processEvents();
    const long long heapAfter = heapInUse();
    qInfo("%d Start/Reset cycles: heap in use %lld -> %lld bytes", cycles, heapBefore, heapAfter);
    QVERIFY2(heapAfter - heapBefore < kHeapSlack,
             qPrintable(QStringLiteral("heap grew by %1 bytes").arg(heapAfter - heapBefore)));
    QCOMPARE(f.planet, QStringLiteral("mars")); // 4000 changes: 4000 mod 3 = 1
    checkWindowAnswers(f);
}

QTEST_MAIN(TestLongRun)
#include "tst_longrun.moc"
