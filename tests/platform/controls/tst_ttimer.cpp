#include "platform/controls/TTimer.h"

#include "Patience.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

// An interval no pause of a loaded machine comes near, so that the timer
// never fires while a test looks at it.
constexpr int kLongMs = 600'000;
// How far the timer must have run down before a restart can be told from
// no restart.
constexpr int kRunDownMs = 30;
// What the two clocks' whole milliseconds may differ by.
constexpr int kRoundingMs = 2;

// The timer's remaining time, and the least it may have if it was started
// when SINCE was: read in this order, a pause between the two only widens
// the allowance.
bool fullIntervalSince(const TTimer &t, const QElapsedTimer &since)
{
    const int left = t.remainingTime();
    return left >= kLongMs - since.elapsed() - kRoundingMs;
}

} // namespace

class TestTTimer : public QObject
{
    Q_OBJECT
private slots:
    void disabledTimerNeverTicks();
    void enablingStartsAFullInterval();
    void settingTheSameValueChangesNothing();
    void tickDeliversOnlyWhileEnabled();
    void onDemandTimerTicksOnlyAfterAPoke();
};

void TestTTimer::disabledTimerNeverTicks()
{
    TTimer t(nullptr, 5, true);
    int ticks = 0;
    t.setOnTimer([&](QObject *) {
        if (++ticks == 2)
            t.setEnabled(false); // switched off from inside its own tick
    });
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 2, kPatienceMs);
    QTest::qWait(50);
    QCOMPARE(ticks, 2);
    QCOMPARE(t.remainingTime(), -1);
}

void TestTTimer::enablingStartsAFullInterval()
{
    TTimer t(nullptr, kLongMs, false);
    QCOMPARE(t.remainingTime(), -1);
    QElapsedTimer since;
    since.start();
    t.setEnabled(true);
    QVERIFY(fullIntervalSince(t, since));
    QTRY_VERIFY_WITH_TIMEOUT(t.remainingTime() < kLongMs - kRunDownMs, kPatienceMs);
    since.restart();
    t.setEnabled(false);
    t.setEnabled(true); // off and on restarts the interval
    QVERIFY(fullIntervalSince(t, since));
}

void TestTTimer::settingTheSameValueChangesNothing()
{
    TTimer t(nullptr, kLongMs, true);
    QTRY_VERIFY_WITH_TIMEOUT(t.remainingTime() < kLongMs - kRunDownMs, kPatienceMs);
    const int left = t.remainingTime();
    t.setEnabled(true);
    QVERIFY(t.remainingTime() <= left);
    QVERIFY(t.Enabled());
}

void TestTTimer::tickDeliversOnlyWhileEnabled()
{
    TTimer t(nullptr, 100, false);
    QObject *sender = nullptr;
    int ticks = 0;
    t.setOnTimer([&](QObject *s) {
        sender = s;
        ++ticks;
    });
    t.tick();
    QCOMPARE(ticks, 0);
    t.setEnabled(true);
    t.tick();
    QCOMPARE(ticks, 1);
    QCOMPARE(sender, &t);
}

void TestTTimer::onDemandTimerTicksOnlyAfterAPoke()
{
    TTimer t(nullptr, 1, true);
    t.setOnDemand(true);
    int ticks = 0;
    t.setOnTimer([&](QObject *) { ++ticks; });
    QTest::qWait(30);
    QCOMPARE(ticks, 0); // idle: never woken
    t.poke();
    t.poke(); // pokes before the tick coalesce
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 1, kPatienceMs);
    QTest::qWait(30);
    QCOMPARE(ticks, 1);
    QVERIFY(t.Enabled());
}

QTEST_GUILESS_MAIN(TestTTimer)
#include "tst_ttimer.moc"
