#include "platform/window/ScaledWindow.h"
#include <QGraphicsItem>
#include <QGraphicsScene>

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestScaledWindow : public QObject
{
    Q_OBJECT
private slots:
    void fitScale_data();
    void fitScale();
    void contentFillsTheWindowAtItsScale();
    void clicksReachTheControlWhereItIsSeen();
    void aWindowOnTheDesktopBecomesTheWholeContent();
    void contentOutlivesTheWindow();
};

void TestScaledWindow::fitScale_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<qreal>("scale");
    const QSize outer(989, 833);
    QTest::newRow("large screen keeps the design size") << QSize(1920, 1050) << 1.0;
    QTest::newRow("exactly the outer size keeps it") << outer << 1.0;
    QTest::newRow("never enlarged") << QSize(4000, 4000) << 1.0;
    QTest::newRow("laptop: the height decides") << QSize(1366, 740) << 740.0 / 833;
    QTest::newRow("800x600: the height decides") << QSize(800, 600) << 600.0 / 833;
    QTest::newRow("narrow portrait: the width decides") << QSize(640, 1200) << 640.0 / 989;
    QTest::newRow("one pixel too narrow") << QSize(988, 900) << 988.0 / 989;
    QTest::newRow("no screen area known") << QSize() << 1.0;
}

void TestScaledWindow::fitScale()
{
    QFETCH(QSize, available);
    QFETCH(qreal, scale);
    QCOMPARE(ScaledWindow::fitScale(available, {989, 833}), scale);
}

// A content of 400 x 300 with a green box at 200,150 (100 x 50) on red.
static QWidget *makeContent(QPushButton **box)
{
    auto *content = new QWidget;
    content->resize(400, 300);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    content->setPalette(red);
    content->setAutoFillBackground(true);
    *box = new QPushButton(content);
    (*box)->setStyleSheet(QStringLiteral("background: #00ff00; border: none;"));
    (*box)->setGeometry(200, 150, 100, 50);
    return content;
}

void TestScaledWindow::contentFillsTheWindowAtItsScale()
{
    QPushButton *box = nullptr;
    const std::unique_ptr<QWidget> content(makeContent(&box)); // outlives the window
    ScaledWindow view(content.get(), 0.5);
    view.resize(200, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(content->size(), QSize(400, 300));
    const QImage shot = view.viewport()->grab().toImage();
    QCOMPARE(shot.pixelColor(125, 87), QColor(0, 255, 0));    // the box's middle, at half size
    QCOMPARE(shot.pixelColor(90, 70), QColor(255, 0, 0));     // left of it
    QCOMPARE(shot.pixelColor(199, 149), QColor(255, 0, 0));   // the last corner: no seam
    view.setScale(0.25);
    QCOMPARE(content->size(), QSize(800, 600));               // the anchors get the larger client area
}

void TestScaledWindow::clicksReachTheControlWhereItIsSeen()
{
    QPushButton *box = nullptr;
    const std::unique_ptr<QWidget> content(makeContent(&box)); // outlives the window
    ScaledWindow view(content.get(), 0.5);
    view.resize(200, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(box, &QPushButton::clicked);
    // Unscaled, both points would lie on the background left of the box.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(105, 80));
    QCOMPARE(clicked.count(), 1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(148, 98));
    QCOMPARE(clicked.count(), 2);
}

// A window already shown somewhere on the desktop, then scaled: its old
// place must not become an offset inside the view.
void TestScaledWindow::aWindowOnTheDesktopBecomesTheWholeContent()
{
    QPushButton *box = nullptr;
    const std::unique_ptr<QWidget> content(makeContent(&box));
    content->move(300, 200);
    content->show();
    QVERIFY(QTest::qWaitForWindowExposed(content.get()));
    content->hide();
    ScaledWindow view(content.get(), 0.5);
    content->show(); // now inside the view
    view.resize(200, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage shot = view.viewport()->grab().toImage();
    QCOMPARE(shot.pixelColor(5, 5), QColor(255, 0, 0));       // the content's corner at the view's
    QCOMPARE(shot.pixelColor(125, 87), QColor(0, 255, 0));
    QCOMPARE(shot.pixelColor(199, 149), QColor(255, 0, 0));
}

void TestScaledWindow::contentOutlivesTheWindow()
{
    QPushButton *box = nullptr;
    QPointer<QWidget> content = makeContent(&box);
    content->setWindowTitle(QStringLiteral("Mondlandung"));
    auto *view = new ScaledWindow(content, 0.5);
    QCOMPARE(view->windowTitle(), QStringLiteral("Mondlandung"));
    content->setWindowTitle(QStringLiteral("Marslandung"));
    QCOMPARE(view->windowTitle(), QStringLiteral("Marslandung"));
    delete view;
    QVERIFY(content);
    QVERIFY(content->isWindow());
    QVERIFY(!content->testAttribute(Qt::WA_DontShowOnScreen));
    // Closed as a window of its own again, it still ends the program.
    QVERIFY(content->testAttribute(Qt::WA_QuitOnClose));
    delete content;
}

QTEST_MAIN(TestScaledWindow)
#include "tst_scaledwindow.moc"
