/*
 * Renders the gauge that setupTarro configures and judges it by single pixels: needle tip, ticks,
 * labels, bevels and cap. Helpers build variants without the scale or without the needle, so that
 * red pixels can be assigned to the other. onScale turns a value into a pixel position, and
 * farthestRed finds the needle tip in a picture. redrawCount tells drawing the gauge anew apart
 * from merely painting it. The fixed coordinates hold for a widget of 265 × 209 at ratio 1.
 */
#include "PictureChecks.h"

#include "instruments/InstrumentSetup.h"
#include "instruments/TMeter.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <memory>
#include <numbers>

using namespace PictureChecks;

namespace {

// Centre of both the scale arc and the needle's turn. With the radius below, the arc's top is at
// 191 - 132.21 = 58.79, hence the red pixel expected at (132, 59).
const QPoint kPivot(132, 191);
constexpr double kRadius = 132.21;
const QColor kGray(128, 128, 128);
const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

// Pixel at distance rho from the pivot in the direction of `value`.
QPoint onScale(double value, double rho)
{
    // The scale sweeps 120 degrees clockwise, from 150 at value 0 to 30 at 1.3. Value 1.0 gives
    // 150 - 92.31 = 57.69 degrees, which is 32.31 right of vertical. The sine is subtracted below
    // because image rows count downwards.
    const double a = (150.0 - 120.0 * value / 1.3) * std::numbers::pi / 180.0;
    return QPoint(qRound(kPivot.x() + rho * std::cos(a)), qRound(kPivot.y() - rho * std::sin(a)));
}

std::unique_ptr<TMeter> tarro()
{
    auto meter = std::make_unique<TMeter>();
    meter->resize(265, 209);
    setupTarro(meter.get());
    return meter;
}

// Only the needle in red: no scale, no caption.
std::unique_ptr<TMeter> needleOnly()
{
    auto meter = tarro();
    TMeterLayout layout = meter->MeterLayout();
    // The arc lies at radius 132 and the needle tip at about 128, so with the scale drawn
    // farthestRed would find the arc instead.
    layout.ScaleVisible = false;
    layout.Caption.clear();
    meter->setMeterLayout(layout);
    return meter;
}

// Only the scale in red: the needle is hidden.
std::unique_ptr<TMeter> scaleOnly()
{
    auto meter = tarro();
    TMeterLayout layout = meter->MeterLayout();
    layout.Needle.Visible = false;
    meter->setMeterLayout(layout);
    return meter;
}

// Red pixel farthest from the pivot.
QPoint farthestRed(const QImage &img)
{
    QPoint best;
    // Starting below zero lets even the pivot pixel qualify. Of equally distant pixels the first
    // in reading order is kept, and a picture without pure red yields (0, 0).
    double bestDistance = -1.0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const double d = std::hypot(x - kPivot.x(), y - kPivot.y());
            if (pureRed(img.pixelColor(x, y)) && d > bestDistance) {
                bestDistance = d;
                best = QPoint(x, y);
            }
        }
    }
    return best;
}

} // namespace

class TestTMeter : public QObject
{
    Q_OBJECT
private slots:
    void needleTipFollowsLimitedValue_data();
    void needleTipFollowsLimitedValue();
    void repeatedWriteRedrawsOnlyOffScale_data();
    void repeatedWriteRedrawsOnlyOffScale();
    void paintingDoesNotRedraw();
    void ticksEveryTwentiethLongerAtLabels();
    void labelsAtEveryMajorTickButNotAtScaleEnd();
    void labelsUsePointUnderGermanLocale();
    void layersSitWhereTheyBelong_data();
    void layersSitWhereTheyBelong();
    void keepsNeedleColourAtEveryValue();
    void hugeAndNonFiniteValuesStayOnScale();
    void matchesReferencePicture();
};

// Tips lie about 128 pixels from the pivot: straight up gives y = 191 - 128 = 63. The stored
// column is the value after limiting, so 1.374 reads back as 1.3 and shares its tip.
void TestTMeter::needleTipFollowsLimitedValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QPoint>("tip");

    QTest::newRow("1.0 points 32.31 deg right of vertical") << 1.0 << 1.0 << QPoint(201, 83);
    QTest::newRow("0.65 points straight up") << 0.65 << 0.65 << QPoint(132, 63);
    QTest::newRow("first moon tick 1.000162 moves under a pixel") << 1.000162 << 1.000162 << QPoint(201, 83);
    QTest::newRow("0 at left end") << 0.0 << 0.0 << QPoint(21, 127);
    QTest::newRow("negative rests at left end") << -0.2 << 0.0 << QPoint(21, 127);
    QTest::newRow("1.3 at right end") << 1.3 << 1.3 << QPoint(243, 127);
    QTest::newRow("venus free fall 1.374 rests at right end") << 1.374 << 1.3 << QPoint(243, 127);
}

void TestTMeter::needleTipFollowsLimitedValue()
{
    QFETCH(double, value);
    QFETCH(double, stored);
    QFETCH(QPoint, tip);

    auto meter = needleOnly();
    meter->setValue(0.3); // away from every tip below
    meter->setValue(value);
    QCOMPARE(meter->Value(), stored);

    const QImage img = picture(*meter);
    const QPoint found = farthestRed(img);
    // A Manhattan length of 1 allows one pixel of deviation in x or in y, not in both.
    QVERIFY2((found - tip).manhattanLength() <= 1,
             qPrintable(QStringLiteral("tip at %1,%2").arg(found.x()).arg(found.y())));

    // None of the other positions shows the needle.
    for (const QPoint other : {QPoint(201, 83), QPoint(132, 63), QPoint(21, 127), QPoint(243, 127)}) {
        // Leaves out the expected tip itself, which is one of the four positions.
        if ((other - tip).manhattanLength() > 10) {
            QVERIFY2(!anyNear(img, other, 3, pureRed),
                     qPrintable(QStringLiteral("needle near %1,%2").arg(other.x()).arg(other.y())));
        }
    }
}

// 1.5 is held as 1.3, so a second write of 1.5 still differs from the held value and draws again.
// 1.3 passes the limit unchanged and matches the second time.
void TestTMeter::repeatedWriteRedrawsOnlyOffScale_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("redraws");

    QTest::newRow("in-range value twice draws once") << 0.5 << 1;
    QTest::newRow("scale end 1.3 twice draws once") << 1.3 << 1;
    QTest::newRow("1.5 twice draws twice") << 1.5 << 2;
    QTest::newRow("negative twice draws twice") << -0.4 << 2;
}

void TestTMeter::repeatedWriteRedrawsOnlyOffScale()
{
    QFETCH(double, value);
    QFETCH(int, redraws);

    auto meter = tarro();
    const int before = meter->redrawCount();
    meter->setValue(value);
    meter->setValue(value);
    QCOMPARE(meter->redrawCount() - before, redraws);
}

void TestTMeter::paintingDoesNotRedraw()
{
    auto meter = tarro();
    meter->show();
    QVERIFY(QTest::qWaitForWindowExposed(meter.get()));
    const QImage first = picture(*meter);
    const int before = meter->redrawCount();
    // Forces an immediate paint event, which may only show the picture already drawn: neither the
    // counter nor the image may change.
    meter->repaint();
    const QImage second = picture(*meter);
    QCOMPARE(meter->redrawCount(), before);
    QCOMPARE(second, first);

    // The write itself redraws: the picture has changed before any event.
    meter->setValue(0.2);
    QCOMPARE(meter->redrawCount(), before + 1);
    QVERIFY(picture(*meter) != first);
}

// Ticks are 0.05 apart, which is 4.6 degrees or about 10 pixels along the arc. Every fourth one is
// longer; the last, i = 26 at 1.3, is short because 26 % 4 is 2.
void TestTMeter::ticksEveryTwentiethLongerAtLabels()
{
    auto meter = scaleOnly();
    const QImage img = picture(*meter);
    const auto redAt = [&](QPoint p) { return anyNear(img, p, 1, pureRed); };

    for (int i = 0; i <= 26; ++i) {
        const double v = i * 0.05;
        const bool labelled = i % 4 == 0;
        const QString name = QString::number(v, 'f', 2);
        // Both kinds of tick cover the point 3 pixels inside the arc, but only long ones reach
        // 6.5. The one pixel of slack in redAt absorbs the rounding in onScale.
        QVERIFY2(redAt(onScale(v, kRadius - 3)), qPrintable("no tick at " + name));
        QVERIFY2(redAt(onScale(v, kRadius - 6.5)) == labelled,
                 qPrintable("wrong tick length at " + name));
    }
    // Nothing between the ticks.
    for (int i = 0; i < 26; ++i) {
        const double v = i * 0.05 + 0.025;
        // Midway is about 5 pixels from either neighbour. Radius 0 looks at that single pixel
        // only.
        QVERIFY2(!anyNear(img, onScale(v, kRadius - 3), 0, pureRed),
                 qPrintable("tick at " + QString::number(v, 'f', 3)));
    }
}

// Labels sit 22 pixels inside the arc at multiples of 0.2, from 0.0 to 1.2. The odd tenths must be
// empty, and so must 1.3, where the scale ends without a number. Smoothed text need not contain
// pure red, hence the looser colour test.
void TestTMeter::labelsAtEveryMajorTickButNotAtScaleEnd()
{
    auto meter = scaleOnly();
    const QImage img = picture(*meter);
    for (int i = 0; i <= 6; ++i) {
        const double v = i * 0.2;
        QVERIFY2(anyNear(img, onScale(v, kRadius - 22), 3, reddish),
                 qPrintable("no label at " + QString::number(v, 'f', 1)));
    }
    for (const double v : {0.1, 0.3, 0.5, 0.7, 0.9, 1.1, 1.3}) {
        QVERIFY2(!anyNear(img, onScale(v, kRadius - 22), 3, reddish),
                 qPrintable("label at " + QString::number(v, 'f', 1)));
    }
}

void TestTMeter::labelsUsePointUnderGermanLocale()
{
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    // A new gauge is built under each locale, so it does not matter whether labels are formatted
    // during setup or later.
    const QImage withC = picture(*tarro());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Proves that the default locale now writes a comma; otherwise equal pictures would say
    // nothing.
    QCOMPARE(QLocale().toString(1.0, 'f', 1), QStringLiteral("1,0"));
    const QImage withGerman = picture(*tarro());
    // Restored before the pictures are compared, because a failing QCOMPARE returns at once and
    // later tests would run with the German default.
    QLocale::setDefault(saved);
    QCOMPARE(withGerman, withC);
}

// From the left edge inwards come the frame lines at x = 0 and 1, the silver band at 3, the dial
// shadow at 5 and then the black face. The dial has its shadow at top and left and so looks
// sunken; the cap has its light there and looks raised.
void TestTMeter::layersSitWhereTheyBelong_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("face") << QPoint(60, 60) << kBlack;
    QTest::newRow("face beside cap") << QPoint(107, 190) << kBlack;
    QTest::newRow("arc top") << QPoint(132, 59) << kRed;
    QTest::newRow("side band left") << QPoint(3, 100) << kSilver;
    QTest::newRow("side band right") << QPoint(261, 100) << kSilver;
    QTest::newRow("top band") << QPoint(100, 3) << kSilver;
    QTest::newRow("bottom band") << QPoint(60, 205) << kSilver;
    QTest::newRow("dial shadow top") << QPoint(100, 5) << kGray;
    QTest::newRow("dial shadow left") << QPoint(5, 100) << kGray;
    QTest::newRow("dial light right") << QPoint(259, 100) << kWhite;
    QTest::newRow("dial light bottom") << QPoint(60, 203) << kWhite;
    QTest::newRow("cap breaks dial bottom line") << QPoint(120, 203) << kSilver;
    QTest::newRow("cap block") << QPoint(132, 198) << kSilver;
    QTest::newRow("cap hides needle root") << QPoint(132, 185) << kSilver;
    QTest::newRow("cap light left side") << QPoint(108, 198) << kWhite;
    QTest::newRow("cap shadow right side") << QPoint(155, 198) << kGray;
    QTest::newRow("cap light top") << QPoint(131, 167) << kWhite;
    QTest::newRow("cap light upper left arc") << QPoint(108, 190) << kWhite;
    QTest::newRow("cap shadow lower right arc") << QPoint(155, 189) << kGray;
    QTest::newRow("cap light upper right arc") << QPoint(139, 168) << kWhite;
    QTest::newRow("frame shadow top left") << QPoint(0, 0) << kGray;
    QTest::newRow("frame shadow inner right") << QPoint(263, 100) << kGray;
    QTest::newRow("frame shadow inner bottom") << QPoint(100, 207) << kGray;
    QTest::newRow("frame light inner top left") << QPoint(1, 1) << kWhite;
    QTest::newRow("frame light outer right") << QPoint(264, 100) << kWhite;
    QTest::newRow("frame light outer bottom right") << QPoint(264, 208) << kWhite;
    QTest::newRow("frame light stops before shadow") << QPoint(1, 207) << kGray;
    QTest::newRow("frame corner top right") << QPoint(264, 0) << kSilver;
    QTest::newRow("frame corner bottom left") << QPoint(0, 208) << kSilver;
}

void TestTMeter::layersSitWhereTheyBelong()
{
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    auto meter = tarro();
    // At 0.65 the needle stands upright on x = 132 with its tip at y = 63. Red at (132, 59) can
    // therefore only be the arc, and silver at (132, 185) shows the cap lying over the needle.
    meter->setValue(0.65);
    QCOMPARE(at(picture(*meter), pixel), colour);
}

void TestTMeter::keepsNeedleColourAtEveryValue()
{
    // The thresholds at 0 and 1.0 must not recolour anything.
    auto meter = needleOnly();
    for (const double v : {0.0, 0.5, 1.0, 1.3}) {
        meter->setValue(v);
        const QImage img = picture(*meter);
        // Without any pure red farthestRed returns (0, 0), which is gray frame, so a fully
        // recoloured needle fails here.
        QVERIFY(pureRed(at(img, farthestRed(img))));
        // Around the tip only the needle, the face and red blends of the two may appear.
        QVERIFY(!anyNear(img, farthestRed(img), 3, [](const QColor &c) {
            return c != kRed && c != kBlack && !reddish(c);
        }));
    }
}

void TestTMeter::hugeAndNonFiniteValuesStayOnScale()
{
    auto meter = needleOnly();
    meter->setValue(1e300);
    QCOMPARE(meter->Value(), 1.3);
    meter->setValue(-qInf());
    QCOMPARE(meter->Value(), 0.0);
    meter->setValue(qQNaN());
    // For NaN any value on the scale will do, but a NaN kept as it is would fail both comparisons.
    QVERIFY(meter->Value() >= 0.0 && meter->Value() <= 1.3);
    const QPoint tip = farthestRed(picture(*meter));
    // Scale directions run from 30 to 150 degrees, so a needle on the scale points above the
    // pivot.
    QVERIFY(tip.y() < kPivot.y());
}

void TestTMeter::matchesReferencePicture()
{
    if (!haveReferenceFont())
        QSKIP("the reference picture was drawn with Wine's Tahoma (fonts-wine)");
    auto meter = tarro();
    const QImage img = picture(*meter);
    const QString path = referencePath(QStringLiteral("tarro_1.0.png"));
    // Update mode ends in a skip, so a run that only wrote the picture is not reported as a passed
    // comparison.
    if (updatingReference()) {
        QVERIFY(img.save(path));
        QSKIP("reference picture written");
    }
    // A missing or unreadable file gives a null image, which stays null through the conversion and
    // is reported with its path.
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!reference.isNull(), qPrintable(path));
    // Text smoothing may differ a little between font engines.
    QVERIFY2(differingPixels(img, reference, 48) <= 60,
             qPrintable(QString::number(differingPixels(img, reference, 48))));
}

QTEST_MAIN(TestTMeter)
#include "tst_tmeter.moc"
