/*
 * Checks a timer against real time on the event loop, without a GUI: switching it off, on, and on
 * again, calling tick() directly, and running it on demand. The limits set for remainingTime()
 * leave room for a slow or coarse clock, so the numbers of interval, wait and limit belong
 * together.
 */
#include "platform/controls/TTimer.h"

#include <QSignalSpy>
#include <QTest>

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
    QTRY_COMPARE(ticks, 2);
    // Ten 5 ms intervals: a third tick would show up here.
    QTest::qWait(50);
    QCOMPARE(ticks, 2);
    QCOMPARE(t.remainingTime(), -1);
}

void TestTTimer::enablingStartsAFullInterval()
{
    TTimer t(nullptr, 100, false);
    QCOMPARE(t.remainingTime(), -1);
    t.setEnabled(true);
    QVERIFY(t.remainingTime() > 80);
    QTest::qWait(50);
    t.setEnabled(false);
    t.setEnabled(true); // off and on restarts the interval
    QVERIFY(t.remainingTime() > 80);
}

void TestTTimer::settingTheSameValueChangesNothing()
{
    TTimer t(nullptr, 100, true);
    QTest::qWait(50);
    t.setEnabled(true);
    // About 50 of 100 ms are left if the interval kept running; a restart would show nearly 100.
    QVERIFY(t.remainingTime() <= 60);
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
    // Called directly, so no waiting is involved: the disabled timer itself must drop the tick.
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
    QTRY_COMPARE(ticks, 1);
    QTest::qWait(30);
    QCOMPARE(ticks, 1);
    QVERIFY(t.Enabled());
}

QTEST_GUILESS_MAIN(TestTTimer)
#include "tst_ttimer.moc"
