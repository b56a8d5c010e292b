#include "platform/paint/SpriteDamage.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include "../../RegionArea.h"

namespace {

// A craft-like sprite at `scale` device pixels per pixel, each of its
// cells `cell` pixels wide and high: see-through corners, a flat hull and
// a few rows of texture, so that a move changes the outline and the
// textured rows but not the flat inside.
QImage sprite(int scale, int cell = 1)
{
    const char *rows[] = {
        "...##...",
        "..####..",
        ".######.",
        ".######.",
        "########",
        "#ababab#",
        "########",
        "#......#",
    };
    QImage image(8 * cell * scale, 8 * cell * scale, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const char c = rows[y / scale / cell][x / scale / cell];
            // See-through pixels keep a colour under their zero alpha on
            // purpose: they still draw nothing.
            image.setPixel(x, y, c == '.' ? qRgba(0, 0, 0, 0) : c == 'a' ? qRgb(200, 30, 30)
                                    : c == 'b'               ? qRgb(30, 30, 200)
                                                             : qRgb(90, 90, 90));
        }
    }
    image.setDevicePixelRatio(scale);
    return image;
}

// The sprite drawn at the logical `top` of a column over a noisy
// background, as the screen shows it.
QImage shown(const QImage &picture, int top)
{
    const qreal dpr = picture.devicePixelRatio();
    QImage screen(picture.width(), picture.height() + int(40 * dpr), QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            screen.setPixel(x, y, noise.generate() | 0xff000000u);
    screen.setDevicePixelRatio(dpr);
    QPainter painter(&screen);
    painter.drawImage(QPointF(0, top), picture);
    return screen;
}

// Logical pixels that differ between two screens.
QRegion differing(const QImage &a, const QImage &b)
{
    const int scale = int(a.devicePixelRatio());
    QRegion region;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                region += QRect(x / scale, y / scale, 1, 1);
    return region;
}


} // namespace

class TestSpriteDamage : public QObject
{
    Q_OBJECT
private slots:
    void namesEveryChangedPixelAndLittleMore_data();
    void namesEveryChangedPixelAndLittleMore();
    void fractionalRatioTakesBothBoxes();
    void manyRowsAreGatheredIntoFewRectangles();
    void rectanglesSavingLittleAreMerged();
    void remembersShiftsOfOnePictureOnly();
};

void TestSpriteDamage::namesEveryChangedPixelAndLittleMore_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("largestArea"); // of the logical pixels named
    // A one-pixel move changes the outline and the textured rows: much
    // less than the 32 × 33 = 1056 of both boxes.
    QTest::newRow("down by one") << 1 << 10 << 11 << 192;
    QTest::newRow("up by one") << 1 << 11 << 10 << 192;
    QTest::newRow("down by three") << 1 << 10 << 13 << 480;
    QTest::newRow("far, still overlapping") << 1 << 5 << 20 << 1344;
    QTest::newRow("not moved") << 1 << 10 << 10 << 0;
    QTest::newRow("ratio 2, down by one") << 2 << 10 << 11 << 128;
    QTest::newRow("ratio 2, up by two") << 2 << 12 << 10 << 240;
}

void TestSpriteDamage::namesEveryChangedPixelAndLittleMore()
{
    QFETCH(int, scale);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, largestArea);
    // Cells of 4 × 4: the rows that change lie far enough apart to be worth
    // rectangles of their own.
    const QImage picture = sprite(scale, 4);
    const QRegion named = SpriteDamage().moved(picture, from, to);
    const QRegion changed = differing(shown(picture, from), shown(picture, to));
    QVERIFY((changed - named).isEmpty());
    QVERIFY2(regionArea(named) <= largestArea, qPrintable(QStringLiteral("%1 named, %2 changed").arg(regionArea(named)).arg(regionArea(changed))));
    QCOMPARE(named.isEmpty(), from == to);
}

void TestSpriteDamage::fractionalRatioTakesBothBoxes()
{
    QImage picture = sprite(2);
    picture.setDevicePixelRatio(1.5);
    const QSize box = (QSizeF(picture.size()) / 1.5).toSize();
    const QRegion both = QRegion(QRect(QPoint(0, 11), box)) + QRect(QPoint(0, 10), box);
    QCOMPARE(SpriteDamage().moved(picture, 10, 11), both);
}

void TestSpriteDamage::manyRowsAreGatheredIntoFewRectangles()
{
    // Every row of a staircase has a span of its own.
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x <= y; ++x)
            picture.setPixel(x, y, qRgb(90, 90, 90));
    const QRegion named = SpriteDamage::changed(picture, 1);
    QVERIFY(named.rectCount() <= SpriteDamage::kMaxRects);
    QVERIFY((differing(shown(picture, 0), shown(picture, 1)) - named.translated(0, 1)).isEmpty());
}

void TestSpriteDamage::rectanglesSavingLittleAreMerged()
{
    // An 8 × 8 sprite: no two of its changed rows lie far enough apart for
    // a rectangle each to save the pixels a rectangle is worth.
    const QImage picture = sprite(1);
    const QRegion named = SpriteDamage::changed(picture, 1);
    QVERIFY2(named.rectCount() <= 2, qPrintable(QString::number(named.rectCount())));
    QVERIFY((differing(shown(picture, 0), shown(picture, 1)) - named.translated(0, 1)).isEmpty());
}

void TestSpriteDamage::remembersShiftsOfOnePictureOnly()
{
    SpriteDamage damage;
    const QImage small = sprite(1), large = sprite(2);
    QCOMPARE(damage.moved(small, 10, 11), SpriteDamage::changed(small, 1).translated(0, 11));
    QCOMPARE(damage.moved(small, 20, 21), SpriteDamage::changed(small, 1).translated(0, 21));
    // Another picture with the same shift is worked out for itself.
    QCOMPARE(damage.moved(large, 10, 11), SpriteDamage::changed(large, 1).translated(0, 11));
}

QTEST_MAIN(TestSpriteDamage)
#include "tst_spritedamage.moc"
