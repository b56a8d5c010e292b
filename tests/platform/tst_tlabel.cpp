/*
 * Checks a text label on a plain parent widget: its size follows the caption while its top left
 * corner stays put, the parent shows through between the letters, and the mouse reaches it only
 * once a click handler is set. Each test builds its own parent and label, so they share no state
 * and can run in any order.
 */
#include "platform/Fonts.h"
#include "platform/TLabel.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

class TestTLabel : public QObject
{
    Q_OBJECT
private slots:
    void sizesItselfToItsTextKeepingLeftAndTop_data();
    void sizesItselfToItsTextKeepingLeftAndTop();
    void hasNoBackgroundOfItsOwn();
    void takesClicksOnlyWithAHandler();
};

void TestTLabel::sizesItselfToItsTextKeepingLeftAndTop_data()
{
    // QFETCH finds the column by this name and type, so both must change together.
    QTest::addColumn<QString>("caption");
    QTest::newRow("readout") << "Höhe über der  Oberfläche: 49899,98 m";
    QTest::newRow("short") << "Zeit: 0,10 s";
    QTest::newRow("verdict") << "Herzlichen Glückwunsch ! Die Landung war erfolgreich";
}

void TestTLabel::sizesItselfToItsTextKeepingLeftAndTop()
{
    QFETCH(QString, caption);
    QWidget parent;
    TLabel label(&parent, QStringLiteral("x"), Fonts::smallFonts(16), Qt::white);
    // Moved before the caption changes, so a setCaption that shifted the label would be noticed.
    label.move(25, 69);
    label.setCaption(caption);
    const QFontMetrics fm(label.font());
    QCOMPARE(label.geometry(), QRect(25, 69, fm.horizontalAdvance(caption), fm.height()));
    label.setCaption(QString()); // empty: the width of a blank, nothing drawn
    QCOMPARE(label.pos(), QPoint(25, 69));
    QCOMPARE(label.width(), fm.horizontalAdvance(QLatin1Char(' ')));
}

void TestTLabel::hasNoBackgroundOfItsOwn()
{
    QWidget parent;
    parent.resize(300, 40);
    parent.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::blue);
    parent.setPalette(pal);
    // Never moved, the label sits at the parent's 0,0, so its own coordinates also fit the
    // parent's picture.
    TLabel label(&parent, QStringLiteral("Zeit: 0,0 s"), Fonts::smallFonts(16), Qt::white);
    const QImage shot = parent.grab().toImage();
    int white = 0, blue = 0;
    for (int y = 0; y < label.height(); ++y) {
        for (int x = 0; x < label.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Only exact matches count; blended pixels at the letters' edges add to neither sum.
            white += c == Qt::white;
            blue += c == Qt::blue;
        }
    }
    QVERIFY(white > 20);     // the letters
    QVERIFY(blue > white);   // the parent between them
}

void TestTLabel::takesClicksOnlyWithAHandler()
{
    QWidget parent;
    TLabel label(&parent, QStringLiteral("    "), Fonts::tahoma(50), Qt::black);
    QVERIFY(label.testAttribute(Qt::WA_TransparentForMouseEvents));
    int clicks = 0;
    label.setOnClick([&](QObject *) { ++clicks; });
    // The handler alone switches the attribute off; until then clicks pass to whatever lies
    // beneath.
    QVERIFY(!label.testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QTest::mouseClick(&label, Qt::RightButton);
    // Still 1: the right button doesn't call the handler.
    QCOMPARE(clicks, 1);
}

QTEST_MAIN(TestTLabel)
#include "tst_tlabel.moc"
