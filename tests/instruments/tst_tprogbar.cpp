/*
 * Checks the bar that setupFortschritt configures, both by the values it reports and by the pixels
 * it draws. Fill and text treat one value differently: the fill is limited to the track and rounds
 * half to even, while the text shows the unlimited value rounded half away from zero. The text
 * lies over the track, so showText can switch it off where only the fill matters. The last test
 * covers partial redrawing: a bar stepped through many values must look like one set straight to
 * the last.
 */
#include "PictureChecks.h"

#include "instruments/InstrumentSetup.h"
#include "instruments/TProgBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <memory>

using namespace PictureChecks;

namespace {

const QColor kGray(128, 128, 128);
const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kBlack(0, 0, 0);

// Changes one field in a copy of the current layout and hands it back, so the other settings stay
// as setupFortschritt made them.
void showText(TProgBar &bar, bool on)
{
    TProgBarLayout layout = bar.BarLayout();
    layout.TextVisible = on;
    bar.setBarLayout(layout);
}

std::unique_ptr<TProgBar> fortschritt()
{
    auto bar = std::make_unique<TProgBar>();
    bar->resize(265, 28);
    setupFortschritt(bar.get());
    return bar;
}

} // namespace

class TestTProgBar : public QObject
{
    Q_OBJECT
private slots:
    void fillCoversRoundedShareOfTrack_data();
    void fillCoversRoundedShareOfTrack();
    void textShowsUnlimitedValueRounded_data();
    void textShowsUnlimitedValueRounded();
    void repeatedWriteRedrawsOnce_data();
    void repeatedWriteRedrawsOnce();
    void bevelsFrameTrackAndEdge_data();
    void bevelsFrameTrackAndEdge();
    void matchesReferencePicture();
    void steppedValuesEndAsDrawnAtOnce_data();
    void steppedValuesEndAsDrawnAtOnce();
};

// The track is 257 pixels wide, 265 less a margin of 4 on both sides. 40 percent of it is 102.8,
// drawn as 103; 50 percent is exactly 128.5, which half to even turns into 128.
void TestTProgBar::fillCoversRoundedShareOfTrack_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("fill");

    QTest::newRow("0 is empty") << 0.0 << 0;
    QTest::newRow("40 covers 103 (102.8 rounded)") << 40.0 << 103;
    QTest::newRow("50 covers 128 (half to even)") << 50.0 << 128;
    QTest::newRow("100 is full") << 100.0 << 257;
    QTest::newRow("above max is full") << 100.27 << 257;
    QTest::newRow("negative is empty") << -3.6 << 0;
    QTest::newRow("huge is full") << 1e300 << 257;
    QTest::newRow("infinity is full") << qInf() << 257;
    QTest::newRow("minus infinity is empty") << -qInf() << 0;
    QTest::newRow("nan is empty") << qQNaN() << 0;
}

void TestTProgBar::fillCoversRoundedShareOfTrack()
{
    QFETCH(double, value);
    QFETCH(int, fill);

    auto bar = fortschritt();
    // The red number would otherwise cover some of the track pixels compared below.
    showText(*bar, false);
    bar->setValue(value);
    QCOMPARE(bar->fillWidth(), fill);

    const QImage img = picture(*bar);
    // The track spans x from 4 to 260 and y from 4 to 23. At 40 the fill ends before 4 + 103 =
    // 107, so x = 106 is the last black column.
    for (int y = 4; y < 24; ++y) {
        for (int x = 4; x < 261; ++x) {
            const QColor expected = x < 4 + fill ? kBlack : kGray;
            if (at(img, QPoint(x, y)) != expected)
                QFAIL(qPrintable(QStringLiteral("track pixel %1,%2").arg(x).arg(y)));
        }
    }
}

// The sign outlives the rounding, so -0.3 reads -0. Values outside 0 to 100 are written as they
// are, and infinities and NaN appear as words.
void TestTProgBar::textShowsUnlimitedValueRounded_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("40") << 40.0 << "40";
    QTest::newRow("50") << 50.0 << "50";
    QTest::newRow("0") << 0.0 << "0";
    QTest::newRow("99.5 rounds up to 100") << 99.5 << "100";
    QTest::newRow("touchdown 100.27 not limited") << 100.27 << "100";
    QTest::newRow("150 not limited") << 150.0 << "150";
    QTest::newRow("half rounds away from zero") << 2.5 << "3";
    QTest::newRow("negative half rounds away from zero") << -2.5 << "-3";
    QTest::newRow("-0.3 keeps its sign as -0") << -0.3 << "-0";
    QTest::newRow("-3.6 gives -4") << -3.6 << "-4";
    QTest::newRow("huge value written out") << 1e20 << "100000000000000000000";
    QTest::newRow("infinity") << qInf() << "inf";
    QTest::newRow("minus infinity") << -qInf() << "-inf";
    QTest::newRow("nan") << qQNaN() << "nan";
}

void TestTProgBar::textShowsUnlimitedValueRounded()
{
    QFETCH(double, value);
    QFETCH(QString, text);

    auto bar = fortschritt();
    bar->setValue(value);
    QCOMPARE(bar->text(), text);
    // NaN is unequal even to itself, so reading it back cannot be compared.
    if (!std::isnan(value))
        QCOMPARE(bar->Value(), value);

    // On the picture: the text in red, centred on (14, 14), and nothing else.
    auto plain = fortschritt();
    showText(*plain, false);
    plain->setValue(value);
    // Painting the number onto a bar without text gives the expected picture, which also proves
    // that the text changes no other pixel. A long number such as that for 1e20 may begin left of
    // the widget and lose its head there.
    QImage expected = picture(*plain);
    {
        QPainter p(&expected);
        p.setFont(Fonts::tahoma(11));
        p.setPen(QColor(255, 0, 0));
        const QFontMetrics fm = p.fontMetrics();
        // drawText takes the baseline, so the top edge, 14 less half the text height, is moved
        // down by the ascent.
        p.drawText(14 - fm.horizontalAdvance(text) / 2, 14 - fm.height() / 2 + fm.ascent(), text);
    }
    const QImage shown = picture(*bar);
    // Makes sure the number left visible pixels; the comparison below would also hold if neither
    // picture showed it.
    QVERIFY(shown != picture(*plain));
    QCOMPARE(shown, expected);
}

// The bar holds its value unlimited, so a second 150 equals the held one and draws nothing. The
// gauge differs here, as it holds the limited value. A new bar holds 0, hence no redraw in the
// last row.
void TestTProgBar::repeatedWriteRedrawsOnce_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("redraws");

    QTest::newRow("in-range value twice draws once") << 40.0 << 1;
    QTest::newRow("above max twice draws once") << 150.0 << 1;
    QTest::newRow("negative twice draws once") << -3.6 << 1;
    QTest::newRow("the held value draws nothing") << 0.0 << 0;
}

void TestTProgBar::repeatedWriteRedrawsOnce()
{
    QFETCH(double, value);
    QFETCH(int, redraws);

    auto bar = fortschritt();
    const int before = bar->redrawCount();
    bar->setValue(value);
    bar->setValue(value);
    QCOMPARE(bar->redrawCount() - before, redraws);

    // Painting only copies the picture.
    (void)picture(*bar);
    // Counted after a first grab, so work which that grab may set off, such as a pending resize,
    // is not blamed on painting.
    const int painted = bar->redrawCount();
    (void)picture(*bar);
    QCOMPARE(bar->redrawCount(), painted);
}

// From the top or left edge inwards: outline at 0, raised bevel at 1, track outline at 2, sunken
// bevel at 3, track from 4. Where the light and the dark line of a bevel meet, the corner pixel is
// silver.
void TestTProgBar::bevelsFrameTrackAndEdge_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("outer outline top left") << QPoint(0, 0) << kGray;
    QTest::newRow("outer outline bottom right") << QPoint(264, 27) << kGray;
    QTest::newRow("raised light top") << QPoint(100, 1) << kWhite;
    QTest::newRow("raised light left") << QPoint(1, 14) << kWhite;
    QTest::newRow("raised dark bottom") << QPoint(100, 26) << kBlack;
    QTest::newRow("raised dark right") << QPoint(263, 14) << kBlack;
    QTest::newRow("raised corner lower left") << QPoint(1, 26) << kSilver;
    QTest::newRow("raised corner upper right") << QPoint(263, 1) << kSilver;
    QTest::newRow("track outline top") << QPoint(100, 2) << kGray;
    QTest::newRow("track outline right") << QPoint(262, 14) << kGray;
    QTest::newRow("sunken dark top") << QPoint(100, 3) << kBlack;
    QTest::newRow("sunken dark left") << QPoint(3, 14) << kBlack;
    QTest::newRow("sunken light bottom") << QPoint(100, 24) << kWhite;
    QTest::newRow("sunken light right") << QPoint(261, 14) << kWhite;
    QTest::newRow("sunken corner lower left") << QPoint(3, 24) << kSilver;
    QTest::newRow("sunken corner upper right") << QPoint(261, 3) << kSilver;
    QTest::newRow("track starts inside margin") << QPoint(4, 4) << kBlack;
    QTest::newRow("track ends inside margin") << QPoint(260, 23) << kGray;
}

void TestTProgBar::bevelsFrameTrackAndEdge()
{
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    auto bar = fortschritt();
    // At 40 both track colours are present: black at the left end and gray at the right.
    bar->setValue(40.0);
    QCOMPARE(at(picture(*bar), pixel), colour);
}

void TestTProgBar::matchesReferencePicture()
{
    if (!haveReferenceFont())
        QSKIP("the reference picture was drawn with Wine's Tahoma (fonts-wine)");
    auto bar = fortschritt();
    bar->setValue(40.0);
    const QImage img = picture(*bar);
    const QString path = referencePath(QStringLiteral("fortschritt_40.png"));
    if (updatingReference()) {
        QVERIFY(img.save(path));
        QSKIP("reference picture written");
    }
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!reference.isNull(), qPrintable(path));
    // Text smoothing may differ a little between font engines.
    QVERIFY2(differingPixels(img, reference, 48) <= 15,
             qPrintable(QString::number(differingPixels(img, reference, 48))));
}

void TestTProgBar::steppedValuesEndAsDrawnAtOnce_data()
{
    QTest::addColumn<bool>("textVisible");
    QTest::addColumn<QList<double>>("values");
    QList<double> descent, climb, withinOneNumber;
    // A step of 0.2 is about 0.51 pixels of fill, so some steps move the edge and others do not.
    for (double v = 0; v <= 100.0; v += 0.2)
        descent << v;
    // Runs on below zero, where the value still changes but the fill stays empty.
    for (double v = 100; v >= -5.0; v -= 0.7)
        climb << v;
    // All of these read 50, so the text stays the same while the fill grows from 127 to 130
    // pixels.
    for (double v = 49.5; v < 50.5; v += 0.05)
        withinOneNumber << v;
    QTest::newRow("a descent without text") << false << descent;
    QTest::newRow("a climb back below zero, without text") << false << climb;
    QTest::newRow("a descent with text") << true << descent;
    QTest::newRow("steps within one number, under the text") << true << withinOneNumber;
    // 3, 3.2 and 3.4 all read 3 while the fill measures 8, 8 and 9 pixels. The last step recolours
    // x = 12, close to the text's centre at 14, so redrawing that strip must not damage the
    // number.
    QTest::newRow("jumps, ending within one number") << true << QList<double>{5, 80, 3, 3.2, 3.4};
}

// A value change redraws only where the fill moved, unless the text
// changed too; the picture must be what a complete redraw gives.
void TestTProgBar::steppedValuesEndAsDrawnAtOnce()
{
    QFETCH(bool, textVisible);
    QFETCH(QList<double>, values);
    auto stepped = fortschritt();
    showText(*stepped, textVisible);
    for (double v : values)
        stepped->setValue(v);
    auto fresh = fortschritt();
    showText(*fresh, textVisible);
    // One write of the final value gives the picture to compare with; last() needs a list that is
    // not empty, which holds for every row.
    fresh->setValue(values.last());
    QCOMPARE(picture(*stepped), picture(*fresh));
}

QTEST_MAIN(TestTProgBar)
#include "tst_tprogbar.moc"
