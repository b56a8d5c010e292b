/*
 * Checks when a sprite drawn over another leaves nothing of it visible. Pictures are written as
 * eight characters, so each row of the table shows the one beneath and the cover; what counts is
 * whether the cover is opaque wherever the one beneath draws. The last test puts several questions
 * to one SpriteCover, whose answers must follow the pictures given.
 */
#include "platform/paint/SpriteCover.h"

#include <QTest>

namespace {

// A 4 × 2 sprite: '#' opaque black, '.' see-through.
QImage sprite(const char *rows, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    // The characters fill the upper row first: index 5 is pixel (1, 1).
    QImage image(4, 2, format);
    for (int i = 0; i < 8; ++i)
        image.setPixel(i % 4, i / 4, rows[i] == '#' ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
    return image;
}

} // namespace

class TestSpriteCover : public QObject
{
    Q_OBJECT
private slots:
    void hidesWhereItDrawsOverEveryPixel_data();
    void hidesWhereItDrawsOverEveryPixel();
    void asksAgainForOtherPictures();
};

void TestSpriteCover::hidesWhereItDrawsOverEveryPixel_data()
{
    QTest::addColumn<QImage>("beneath");
    QTest::addColumn<QImage>("cover");
    QTest::addColumn<bool>("hides");
    QTest::newRow("cover draws the same pixels and more") << sprite(".##..##.") << sprite("####.##.") << true;
    QTest::newRow("one pixel of the one beneath shows") << sprite(".###.##.") << sprite(".##..##.") << false;
    QTest::newRow("black beneath is drawn, not see-through") << sprite("#.......") << sprite(".#######") << false;
    // RGB32 has no alpha, so the dots become opaque black as well.
    QTest::newRow("opaque cover hides anything") << sprite("########") << sprite("........", QImage::Format_RGB32) << true;
    QTest::newRow("opaque picture beneath, see-through cover") << sprite("########", QImage::Format_RGB32) << sprite("###.####") << false;
    // With nothing drawn beneath and a full cover, the width of 8 alone makes the answer no.
    QTest::newRow("other size") << sprite("........") << sprite("########").scaled(8, 2) << false;
}

void TestSpriteCover::hidesWhereItDrawsOverEveryPixel()
{
    QFETCH(QImage, beneath);
    QFETCH(QImage, cover);
    QFETCH(bool, hides);
    QCOMPARE(SpriteCover::hidesAll(beneath, cover), hides);
}

void TestSpriteCover::asksAgainForOtherPictures()
{
    SpriteCover check;
    const QImage beneath = sprite(".##..##.");
    QVERIFY(check.hides(beneath, sprite("########")));
    QVERIFY(!check.hides(beneath, sprite("........")));
    QVERIFY(!check.hides(QImage(), sprite("########")));
}

QTEST_MAIN(TestSpriteCover)
#include "tst_spritecover.moc"
