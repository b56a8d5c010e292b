/*
 * Draws a line into a white image and checks that strokeRegion covers every pixel the pen touched
 * without growing too large. The rows give the line, the number of pieces and the share of the
 * bounding box that the region may fill.
 */
#include "instruments/StrokeRegion.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include "../RegionArea.h"

class TestStrokeRegion : public QObject
{
    Q_OBJECT
private slots:
    void holdsEveryPixelOfTheStroke_data();
    void holdsEveryPixelOfTheStroke();
};

void TestStrokeRegion::holdsEveryPixelOfTheStroke_data()
{
    QTest::addColumn<QLine>("line");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<double>("largestShare"); // of the bounding box's area
    QTest::newRow("slanted up to the right") << QLine(132, 191, 40, 60) << kStrokePieces << 0.4;
    QTest::newRow("slanted up to the left") << QLine(132, 191, 230, 70) << kStrokePieces << 0.4;
    // Twice the pieces must follow the same line more closely, so the limit drops from 0.4 to 0.25
    // of the box.
    QTest::newRow("slanted, finer pieces") << QLine(132, 191, 40, 60) << 2 * kStrokePieces << 0.25;
    QTest::newRow("steep") << QLine(132, 191, 140, 40) << kStrokePieces << 1.0;
    QTest::newRow("level") << QLine(20, 100, 240, 100) << kStrokePieces << 1.0;
    QTest::newRow("a point") << QLine(50, 50, 50, 50) << kStrokePieces << 1.0;
}

void TestStrokeRegion::holdsEveryPixelOfTheStroke()
{
    QFETCH(QLine, line);
    QFETCH(int, pieces);
    QFETCH(double, largestShare);
    // A two-pixel pen, wider than the needle's, half a pixel off as
    // the gauge aligns its strokes.
    QImage image(265, 209, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        p.translate(0.5, 0.5);
        p.setPen(QPen(Qt::black, 2.0));
        p.drawLine(line);
    }
    const QRegion region = strokeRegion(line, 2, pieces);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                QVERIFY2(region.contains(QPoint(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    // The box is grown by the same 2 that strokeRegion gets. For the first row it is about 96 ×
    // 135, so 0.4 allows some 5200 pixels.
    const QRect box = QRect(line.p1(), line.p2()).normalized().adjusted(-2, -2, 2, 2);
    QVERIFY(regionArea(region) <= largestShare * box.width() * box.height());
}

QTEST_MAIN(TestStrokeRegion)
#include "tst_strokeregion.moc"
