/*
 * Checks when a progress bar repaints and what it reads back. The repaint test shows the bar, lets
 * its first paints pass, and only then installs a counting event filter; it writes a position and
 * looks at the count once before and once after the posted events run. The other test writes
 * beyond both ends of the range: Position() returns the number as written, while value() is
 * clamped to 0 to 10000.
 */
#include "platform/controls/TProgressBar.h"

#include <QEvent>
#include <QTest>

namespace {

class PaintCount : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        // Returning false lets the bar still handle the event.
        return false;
    }
};

} // namespace

class TestTProgressBar : public QObject
{
    Q_OBJECT
private slots:
    void showsANewPositionWithTheNextRepaint_data();
    void showsANewPositionWithTheNextRepaint();
    void readsBackThePositionAsWritten();
};

void TestTProgressBar::showsANewPositionWithTheNextRepaint_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("repainted");
    // A flight burns 10 l a step: the fill moves by a pixel every few dozen steps.
    QTest::newRow("one step of fuel") << 10000 << 9990 << false;
    QTest::newRow("a tenth of the tank") << 10000 << 9000 << true;
    // Also a write of 10, like the first row, yet a repaint is expected: the size of the change
    // alone does not decide.
    QTest::newRow("empty") << 10 << 0 << true;
    QTest::newRow("same position") << 5000 << 5000 << false;
}

void TestTProgressBar::showsANewPositionWithTheNextRepaint()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, repainted);
    TProgressBar bar(nullptr, 0, 10000, from);
    bar.resize(233, 56);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCoreApplication::processEvents();
    PaintCount count;
    bar.installEventFilter(&count);
    bar.setPosition(to);
    // Never inside the write: the step's other changes flush with it.
    QCOMPARE(count.paints, 0);
    QCOMPARE(bar.value(), to);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(count.paints > 0, repainted);
}

void TestTProgressBar::readsBackThePositionAsWritten()
{
    TProgressBar bar(nullptr, 0, 10000, 10000);
    bar.setPosition(-5);
    QCOMPARE(bar.Position(), -5);
    QCOMPARE(bar.value(), 0);
    bar.setPosition(12000);
    QCOMPARE(bar.Position(), 12000);
    QCOMPARE(bar.value(), 10000);
}

QTEST_MAIN(TestTProgressBar)
#include "tst_tprogressbar.moc"
