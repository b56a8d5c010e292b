#include "platform/paint/SettledSize.h"

#include <QList>
#include <QTest>

#include "Patience.h"

namespace {

const QSize kHeld(987, 808);

} // namespace

class TestSettledSize : public QObject
{
    Q_OBJECT
private slots:
    void preparesOnlyWhatStays_data();
    void preparesOnlyWhatStays();
    void sizeLeftBeforeItSettledIsNeverPrepared();
};

void TestSettledSize::preparesOnlyWhatStays_data()
{
    QTest::addColumn<QSize>("held");
    QTest::addColumn<QList<QSize>>("wanted");
    QTest::addColumn<QSize>("atHand");
    QTest::addColumn<QList<QSize>>("preparedAtOnce");
    QTest::addColumn<QList<QSize>>("preparedOnceSettled");
    const QSize a(1100, 900), b(1250, 950), c(900, 700), d(1400, 1000);
    const QSize none;
    QTest::newRow("nothing held: the first size at once")
        << none << QList<QSize>{a} << none << QList<QSize>{a} << QList<QSize>{a};
    QTest::newRow("a storm of new sizes: only the last, once it stays")
        << kHeld << QList<QSize>{a, b, c, d, c, b} << none << QList<QSize>{} << QList<QSize>{b};
    QTest::newRow("shrinking alike") << kHeld << QList<QSize>{c, c - QSize(10, 10), c - QSize(20, 5)} << none
                                     << QList<QSize>{} << QList<QSize>{c - QSize(20, 5)};
    QTest::newRow("one size painted again and again: prepared once")
        << kHeld << QList<QSize>{a, a, a, a} << none << QList<QSize>{} << QList<QSize>{a};
    QTest::newRow("a picture at hand: at once, the passing size before it dropped")
        << kHeld << QList<QSize>{a, d} << d << QList<QSize>{d} << QList<QSize>{d};
}

// No event is handled between the sizes of a run: however slow the
// machine, none of them has stayed. Then the last one does.
void TestSettledSize::preparesOnlyWhatStays()
{
    QFETCH(QSize, held);
    QFETCH(QList<QSize>, wanted);
    QFETCH(QSize, atHand);
    QFETCH(QList<QSize>, preparedAtOnce);
    QFETCH(QList<QSize>, preparedOnceSettled);
    QList<QSize> prepared;
    SettledSize settle([&prepared](const QSize &size) { prepared.append(size); });
    for (const QSize &size : wanted)
        settle.want(size, held, size == atHand);
    QCOMPARE(prepared, preparedAtOnce);
    QCOMPARE(settle.prepared(), int(preparedAtOnce.size()));
    QTRY_COMPARE_WITH_TIMEOUT(prepared, preparedOnceSettled, kPatienceMs);
    QCOMPARE(settle.prepared(), int(preparedOnceSettled.size()));
    QVERIFY(settle.settling().isEmpty());
}

// A window put back to the size it holds (or to no size) before a
// passing size settled: that one is dropped, and a size that stays later
// is the only one prepared.
void TestSettledSize::sizeLeftBeforeItSettledIsNeverPrepared()
{
    QList<QSize> prepared;
    SettledSize settle([&prepared](const QSize &size) { prepared.append(size); });
    settle.want(QSize(1100, 900), kHeld);
    QCOMPARE(settle.settling(), QSize(1100, 900));
    settle.want(kHeld, kHeld);
    QVERIFY(settle.settling().isEmpty());
    settle.want(QSize(1250, 950), kHeld);
    settle.want(QSize(), kHeld);
    QVERIFY(settle.settling().isEmpty());
    settle.want(QSize(1300, 1050), kHeld);
    QTRY_COMPARE_WITH_TIMEOUT(prepared, QList<QSize>{QSize(1300, 1050)}, kPatienceMs);
    QCOMPARE(settle.prepared(), 1);
}

QTEST_MAIN(TestSettledSize)
#include "tst_settledsize.moc"
