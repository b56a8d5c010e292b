#include "instruments/InstrumentSetup.h"
#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"

#include <QImage>
#include <QTest>

// Run with QT_SCALE_FACTOR=2: both instruments draw at twice the pixels.
class TestInstrumentsHiDpi : public QObject
{
    Q_OBJECT
private slots:
    void gaugeFrameIsTwoDevicePixelsOfPureColour();
    void gaugeDrawsAtDeviceResolution();
    void barEdgesStayOnDevicePixelPairs();
};

namespace {

QImage devicePicture(QWidget &w)
{
    const QPixmap pixmap = w.grab();
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

const QColor kGray(128, 128, 128);
const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kBlack(0, 0, 0);

} // namespace

void TestInstrumentsHiDpi::gaugeFrameIsTwoDevicePixelsOfPureColour()
{
    TMeter meter;
    meter.resize(265, 209);
    setupTarro(&meter);
    QCOMPARE(meter.devicePixelRatioF(), 2.0);
    const QImage img = devicePicture(meter);
    QCOMPARE(img.size(), QSize(530, 418));

    // Down from the top edge at x = 100: shadow, light, silver band.
    const QColor column[] = {kGray, kGray, kWhite, kWhite, kSilver, kSilver};
    for (int y = 0; y < 6; ++y)
        QCOMPARE(img.pixelColor(200, y), column[y]);
    // In from the right edge at y = 100: light, shadow, silver band.
    const QColor row[] = {kWhite, kWhite, kGray, kGray, kSilver, kSilver};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(img.pixelColor(529 - i, 200), row[i]);
}

void TestInstrumentsHiDpi::gaugeDrawsAtDeviceResolution()
{
    // A picture drawn at ratio 1 and scaled up would consist of uniform
    // 2 × 2 blocks; the arc and the needle drawn at ratio 2 do not.
    TMeter meter;
    meter.resize(265, 209);
    setupTarro(&meter);
    const QImage img = devicePicture(meter);
    int mixedBlocks = 0;
    for (int y = 100; y < 380; y += 2) {
        for (int x = 20; x < 510; x += 2) {
            const QColor c = img.pixelColor(x, y);
            if (img.pixelColor(x + 1, y) != c || img.pixelColor(x, y + 1) != c
                || img.pixelColor(x + 1, y + 1) != c) {
                ++mixedBlocks;
            }
        }
    }
    QVERIFY2(mixedBlocks > 50, qPrintable(QString::number(mixedBlocks)));
}

void TestInstrumentsHiDpi::barEdgesStayOnDevicePixelPairs()
{
    TProgBar bar;
    bar.resize(265, 28);
    setupFortschritt(&bar);
    bar.setValue(40.0); // fill up to x = 107, exclusive
    const QImage img = devicePicture(bar);
    QCOMPARE(img.size(), QSize(530, 56));
    QCOMPARE(img.pixelColor(213, 44), kBlack);
    QCOMPARE(img.pixelColor(214, 44), kGray);
    // Top edge: outline, light line, track outline, dark line, track.
    const QColor column[] = {kGray, kGray, kWhite, kWhite, kGray, kGray, kBlack, kBlack, kGray, kGray};
    for (int y = 0; y < 10; ++y)
        QCOMPARE(img.pixelColor(400, y), column[y]);
}

QTEST_MAIN(TestInstrumentsHiDpi)
#include "tst_instruments_hidpi.moc"
