#include "platform/paint/ExposedCopy.h"

#include <QPainter>
#include <QTest>

namespace {

// Every pixel different, so that a row or column out of place shows.
QImage picture(QSize size, QImage::Format format, qreal dpr = 1)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 11 % 256, (x + y) % 256, 255));
    image.setDevicePixelRatio(dpr);
    return image;
}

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

QTEST_MAIN(TestExposedCopy)
#include "tst_exposedcopy.moc"
