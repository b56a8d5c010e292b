/*
 * Checks that a text can be repainted by its changed ink alone. Each text is laid out into Glyphs,
 * taking the previous layout along if there is one; changedInk() compares two layouts and gives
 * the rectangle to clear and draw again. A screen updated that way must equal one drawn afresh.
 * Another test counts shaped texts to show that characters shaped ahead cost no shaping later, and
 * that the glyphs come out the same either way.
 */
#include "platform/fonts/Fonts.h"
#include "platform/paint/GlyphRunCache.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

const QColor kGround(10, 20, 90);

QImage blank(const QFont &font, int width)
{
    QImage image(width, QFontMetrics(font).height(), QImage::Format_RGB32);
    image.fill(kGround);
    return image;
}

// Clears and draws inside the clip alone. Ink of an earlier text left outside it stays on the
// image, so a changed rectangle that is too small shows up as a difference.
void drawInto(QImage &image, const GlyphRunCache &cache, const GlyphRunCache::Glyphs &glyphs,
              int baseline, const QRect &clip)
{
    QPainter painter(&image);
    painter.setClipRect(clip);
    painter.fillRect(clip, kGround);
    painter.setPen(Qt::white);
    cache.draw(painter, glyphs, baseline, clip);
}

} // namespace

class TestGlyphRunCache : public QObject
{
    Q_OBJECT
private slots:
    void repaintingTheChangedInkGivesTheNewText_data();
    void repaintingTheChangedInkGivesTheNewText();
    void sameTextChangesNothing();
    void textsOfCharactersShapedAheadNeedNoShaping();
};

void TestGlyphRunCache::repaintingTheChangedInkGivesTheNewText_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("onlyTheEnd");
    QTest::newRow("one digit") << "Zeit: 12,30 s" << "Zeit: 12,40 s" << true;
    QTest::newRow("two digits") << "Höhe über der  Oberfläche: 49899,98 m" << "Höhe über der  Oberfläche: 49899,81 m" << true;
    // One digit more moves everything after it, so the change need not lie in the right half and
    // the end-only check is left out.
    QTest::newRow("one digit more") << "Zeit: 9,90 s" << "Zeit: 10,00 s" << false;
    QTest::newRow("one digit less") << "Geschwindigkeit: 100,02 m/s" << "Geschwindigkeit: 99,97 m/s" << false;
    QTest::newRow("a minus appears") << "Geschwindigkeit: 0,12 m/s" << "Geschwindigkeit: -0,12 m/s" << false;
    QTest::newRow("text shrinks to nothing") << "Treibstoffmenge: 10 l" << "T" << false;
}

void TestGlyphRunCache::repaintingTheChangedInkGivesTheNewText()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, onlyTheEnd);
    const QFont font = Fonts::smallFonts(16);
    const int baseline = QFontMetrics(font).ascent();
    GlyphRunCache cache(font);
    GlyphRunCache::Glyphs old, now;
    QVERIFY(cache.lay(before, &old, {}, 0));
    QVERIFY(cache.lay(after, &now, old, 0));
    // Wide enough for the longer of the two, so ink of the old text past the new one's end is on
    // the image and must be cleared.
    const int width = int(std::max(old.advance, now.advance)) + 20;

    QImage screen = blank(font, width);
    drawInto(screen, cache, old, baseline, screen.rect());
    const QRect changed = cache.changedInk(old, now, baseline);
    drawInto(screen, cache, now, baseline, changed);

    QImage fresh = blank(font, width);
    drawInto(fresh, cache, now, baseline, fresh.rect());
    QCOMPARE(screen, fresh);
    if (onlyTheEnd) {
        // The unchanged start of a readout is left alone.
        QVERIFY2(changed.left() > now.advance / 2, qPrintable(QString::number(changed.left())));
    }
}

void TestGlyphRunCache::sameTextChangesNothing()
{
    GlyphRunCache cache(Fonts::smallFonts(16));
    GlyphRunCache::Glyphs a, b;
    QVERIFY(cache.lay(QStringLiteral("Treibstoffmenge: 9990 l"), &a, {}, 0));
    QVERIFY(cache.lay(QStringLiteral("Treibstoffmenge: 9990 l"), &b, a, 10));
    QVERIFY(cache.changedInk(a, b, 12).isEmpty());
}

void TestGlyphRunCache::textsOfCharactersShapedAheadNeedNoShaping()
{
    const QFont font = Fonts::smallFonts(16);
    GlyphRunCache ahead(font), fresh(font);
    GlyphRunCache::Glyphs start, warmed, cold;
    const QString prefix = QStringLiteral("Geschwindigkeit: ");
    QVERIFY(ahead.lay(prefix + QStringLiteral("1000 m/s"), &start, {}, 0));
    ahead.shapeAhead(u"0123456789-, ");
    // Read after shaping ahead, so the comparison below sees what laying the next text adds. Its
    // sign, digits and comma were in the list above, and the letters of its unit came with the
    // first text.
    const int shaped = ahead.shapedTexts();
    const QString text = prefix + QStringLiteral("-987,65 m/s");
    QVERIFY(ahead.lay(text, &warmed, start, int(prefix.size())));
    QCOMPARE(ahead.shapedTexts(), shaped);
    // And the glyphs are those shaping them as they come gives.
    QVERIFY(fresh.lay(text, &cold, {}, 0));
    QCOMPARE(warmed.indexes, cold.indexes);
    QCOMPARE(warmed.positions, cold.positions);
    QCOMPARE(warmed.advance, cold.advance);
}

QTEST_MAIN(TestGlyphRunCache)
#include "tst_glyphruncache.moc"
