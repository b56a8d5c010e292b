/*
 * Compares copyOpaqueRows() and scaleOpaqueRows() with what a correct draw would give, pixel by
 * pixel. The unscaled copy is checked against Qt's own drawImage() on an equal canvas, and must
 * decline, leaving the canvas as it was, where picture or painter does not suit it. The scaled
 * copy is checked against itself, parts against whole, and against nearest-pixel arithmetic worked
 * out here. Test pictures carry a pattern that gives away a shifted row or column, and canvases
 * start in a colour the pattern lacks.
 */
#include "platform/paint/ExposedCopy.h"

#include <QPainter>
#include <QTest>

namespace {

// Every pixel different, so that a row or column out of place shows.
QImage picture(QSize size, QImage::Format format, qreal dpr = 1)
{
    QImage image(size, format);
    // The factors 7 and 11 are odd, so red repeats only after 256 columns and green only after 256
    // rows. Pixel (1, 2) gets red 7, green 22, blue 3.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 11 % 256, (x + y) % 256, 255));
    image.setDevicePixelRatio(dpr);
    return image;
}

// Magenta has blue 255, while the pictures used here, at most 60 × 40, reach blue 59 + 39 = 98: a
// pixel still magenta was not drawn on.
QImage canvas(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(Qt::magenta);
    return image;
}

// What Qt's own draw gives, rectangle by rectangle.
QImage drawnByQt(QImage target, const QImage &source, const QRegion &exposed, QPoint move)
{
    QPainter painter(&target);
    painter.translate(move);
    const qreal dpr = source.devicePixelRatio();
    for (const QRect &r : exposed) {
        painter.setClipRect(r);
        // The source rectangle counts in the picture's own pixels, hence the factor: at ratio 2
        // the rectangle at (2, 3) of 5 × 4 reads 10 × 8 pixels from (4, 6).
        painter.drawImage(QRectF(r), source, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    }
    return target;
}

} // namespace

class TestExposedCopy : public QObject
{
    Q_OBJECT
private slots:
    void copiesTheRowsQtWouldDraw_data();
    void copiesTheRowsQtWouldDraw();
    void leavesToQtWhatItCannotCopy_data();
    void leavesToQtWhatItCannotCopy();
    void scaledPartsMatchTheScaledWhole_data();
    void scaledPartsMatchTheScaledWhole();
};

void TestExposedCopy::copiesTheRowsQtWouldDraw_data()
{
    QTest::addColumn<QImage::Format>("targetFormat");
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QRegion>("exposed");
    const QRegion scattered = QRegion(2, 3, 5, 4) + QRegion(20, 1, 3, 9) + QRegion(9, 15, 11, 2);
    QTest::newRow("scattered rectangles") << QImage::Format_RGB32 << 1.0 << QPoint() << scattered;
    QTest::newRow("moved in the image") << QImage::Format_RGB32 << 1.0 << QPoint(6, 4) << scattered;
    QTest::newRow("into an image with alpha") << QImage::Format_ARGB32_Premultiplied << 1.0 << QPoint(1, 2)
                                              << scattered;
    QTest::newRow("pixel ratio 2") << QImage::Format_RGB32 << 2.0 << QPoint(6, 4) << scattered;
    QTest::newRow("reaching beyond picture and image") << QImage::Format_RGB32 << 1.0 << QPoint(10, 10)
                                                       << QRegion(-5, -5, 60, 60);
}

void TestExposedCopy::copiesTheRowsQtWouldDraw()
{
    QFETCH(QImage::Format, targetFormat);
    QFETCH(qreal, dpr);
    QFETCH(QPoint, move);
    QFETCH(QRegion, exposed);
    const QImage source = picture(QSize(30, 20) * dpr, QImage::Format_RGB32, dpr);
    QImage target = canvas(QSize(40, 30) * dpr, targetFormat);
    target.setDevicePixelRatio(dpr);
    // Worked out before the painter below opens, as drawnByQt() needs the canvas still blank.
    const QImage expected = drawnByQt(target, source, exposed, move);
    {
        QPainter painter(&target);
        painter.translate(move);
        QVERIFY(copyOpaqueRows(painter, exposed, source));
    }
    QCOMPARE(target, expected);
}

void TestExposedCopy::leavesToQtWhatItCannotCopy_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<bool>("clipped");
    const QImage opaque = picture({30, 20}, QImage::Format_RGB32);
    QTest::newRow("picture with alpha") << picture({30, 20}, QImage::Format_ARGB32_Premultiplied)
                                        << QTransform() << false;
    QTest::newRow("another format") << opaque.convertToFormat(QImage::Format_RGB16) << QTransform() << false;
    QTest::newRow("half-pixel move") << opaque << QTransform::fromTranslate(0.5, 0) << false;
    QTest::newRow("scaled") << opaque << QTransform::fromScale(2, 2) << false;
    QTest::newRow("clip of its own") << opaque << QTransform() << true;
}

void TestExposedCopy::leavesToQtWhatItCannotCopy()
{
    QFETCH(QImage, source);
    QFETCH(QTransform, transform);
    QFETCH(bool, clipped);
    QImage target = canvas({40, 30});
    // Shares its pixels with target until something writes to target; then it keeps the old ones.
    // A refusal after a few rows were already copied would show in the comparison.
    const QImage before = target;
    {
        QPainter painter(&target);
        painter.setTransform(transform);
        if (clipped)
            painter.setClipRect(0, 0, 10, 10);
        QVERIFY(!copyOpaqueRows(painter, QRegion(0, 0, 20, 10), source));
    }
    QCOMPARE(target, before);
}

void TestExposedCopy::scaledPartsMatchTheScaledWhole_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("enlarged") << QRect(3, 2, 47, 31) << 1.0;
    QTest::newRow("shrunk, reaching beyond the image") << QRect(-4, -3, 21, 13) << 1.0;
    QTest::newRow("wider and lower") << QRect(0, 0, 45, 17) << 1.0;
    QTest::newRow("pixel ratio 2") << QRect(1, 1, 37, 26) << 2.0;
    // 30 wide like the picture, so columns map one to one and just the rows are scaled.
    QTest::newRow("as wide, higher") << QRect(2, 1, 30, 31) << 1.0;
    QTest::newRow("as wide, lower") << QRect(5, 4, 30, 11) << 1.0;
    // 15 logical pixels at ratio 2 are 30 device pixels, the picture's own width again.
    QTest::newRow("as wide at pixel ratio 2, higher") << QRect(0, 0, 15, 16) << 2.0;
}

// A window being resized repaints the readouts over a picture drawn
// scaled: each part must show what a repaint of the whole does, or seams
// stay where the parts meet.
void TestExposedCopy::scaledPartsMatchTheScaledWhole()
{
    QFETCH(QRect, box);
    QFETCH(qreal, dpr);
    const QImage source = picture({30, 20}, QImage::Format_RGB32);
    const QRegion scattered = QRegion(2, 3, 5, 4) + QRegion(20, 1, 3, 9) + QRegion(9, 15, 11, 2)
                              + QRegion(30, 20, 40, 40);
    // Starts from a blank canvas on each call and returns a null image if the copy is declined,
    // which the check after both calls catches.
    const auto scaled = [&](const QRegion &exposed) {
        QImage target = canvas(QSize(48, 34) * dpr);
        target.setDevicePixelRatio(dpr);
        QPainter painter(&target);
        if (!scaleOpaqueRows(painter, exposed, source, box))
            return QImage();
        // Ends painting before the image is handed out.
        painter.end();
        return target;
    };
    // Covers the canvas of 48 × 34 logical pixels with a margin, so the exposed region cuts
    // nothing off.
    const QImage whole = scaled(QRegion(-10, -10, 100, 100));
    const QImage parts = scaled(scattered);
    QVERIFY(!whole.isNull() && !parts.isNull());
    const QRegion inBox = scattered & box;
    const QRectF device(QPointF(box.topLeft()) * dpr, QSizeF(box.size()) * dpr);
    const QRgb blank = canvas({1, 1}).pixel(0, 0);
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            const QPoint at(x, y);
            // Regions are in logical pixels: at ratio 2, device columns 4 and 5 both belong to
            // column 2.
            const bool exposed = inBox.contains(QPoint(int(x / dpr), int(y / dpr)));
            QCOMPARE(parts.pixel(at), exposed ? whole.pixel(at) : blank);
            if (!device.contains(QPointF(x + 0.5, y + 0.5))) {
                QCOMPARE(whole.pixel(at), blank);
                continue;
            }
            // The picture's pixel whose centre lies nearest, counted in
            // whole numbers: the rows and columns it repeats or leaves out
            // are the same however the copy is done.
            const auto nearest = [](int at, int from, int to) { return ((2 * at + 1) * from) / (2 * to); };
            // Offsets from the box's corner; pixels outside the box were skipped above, so they
            // are not negative here. For the first row's box, 47 wide, offset 10 gives 21 * 30 /
            // 94 = 6, the column under the centre 10.5 * 30 / 47 = 6.7.
            const int dx = x - int(device.left()), dy = y - int(device.top());
            QCOMPARE(whole.pixel(at), source.pixel(nearest(dx, source.width(), int(device.width())),
                                                   nearest(dy, source.height(), int(device.height()))));
            // A pixel of the picture within a pixel of the place this
            // pixel's centre maps to.
            const double sx = (x + 0.5 - device.left()) * source.width() / device.width();
            const double sy = (y + 0.5 - device.top()) * source.height() / device.height();
            // Looks at up to nine pixels around that place. valid() leaves out those beyond the
            // picture's edge, so four remain at a corner.
            bool near = false;
            for (int py = int(sy) - 1; py <= int(sy) + 1; ++py)
                for (int px = int(sx) - 1; px <= int(sx) + 1; ++px)
                    near = near || (source.valid(px, py) && source.pixel(px, py) == whole.pixel(at));
            QVERIFY2(near, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(TestExposedCopy)
#include "tst_exposedcopy.moc"
