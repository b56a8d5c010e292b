#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;

// What Qt made of each character and of each pair of neighbours, asked
// once per font: a text made of known pairs is set from these glyphs
// without shaping, with the same glyphs, kerning and ligatures as shaping
// it whole would give.
class GlyphRunCache
{
public:
    // A text set from glyphs of the cache, left to right.
    struct Glyphs
    {
        QList<quint32> indexes;
        QList<QPointF> positions; // on the baseline
        QList<int> fonts;         // the cache's number of the glyph's font
        QList<qreal> charX;       // where each character's glyph starts
        QList<QRectF> inks;       // each glyph's ink, from its position
        qreal advance = 0;
    };

    explicit GlyphRunCache(const QFont &font);

    // Texts in the same font share what has been shaped.
    static std::shared_ptr<GlyphRunCache> forFont(const QFont &font);

    // Sets `text` into `out`. False when some character or pair needs the
    // text shaped as a whole. The first `kept` glyphs are taken from
    // `before`, the text set earlier, which agrees with this one in its
    // first kept + 1 characters.
    bool lay(const QString &text, Glyphs *out, const Glyphs &before, qsizetype kept);

    // Shapes every character and every pair of these ahead, so that a text
    // made of them is later set without shaping.
    void shapeAhead(QStringView characters);
    // How many texts Qt has shaped for this cache so far.
    int shapedTexts() const { return m_shapedTexts; }

    // Draws the glyphs that may reach into `area`, the baseline at `baseline`.
    void draw(QPainter &painter, const Glyphs &glyphs, qreal baseline, const QRect &area) const;

    // Where the pixels of `before` and `after` differ: the ink of every
    // glyph that is not the same glyph at the same place in both.
    QRect changedInk(const Glyphs &before, const Glyphs &after, qreal baseline) const;

private:
    // font < 0: the unit does not come out as exactly one glyph.
    struct Glyph
    {
        quint32 index = 0;
        int font = -1;
        qreal advance = 0;
        // Asked of the font once: a repaint asks it of every glyph nearby.
        QRectF ink;
    };
    // Two neighbours stay two glyphs, the left one's advance changed by
    // kerning, or merge into one.
    struct Join
    {
        bool usable = false;
        bool merged = false;
        qreal kerning = 0;
    };
    struct Placed
    {
        quint32 index;
        int font;
        QPointF position;
    };

    QList<Placed> shape(const QString &text, qreal *advance);
    Glyph glyph(quint32 unit);
    Join join(quint32 left, quint32 right);
    int fontNumber(const QRawFont &font);
    QRect ink(const Glyphs &glyphs, qsizetype i, qreal baseline) const;

    QFont m_font;
    // A font fallback may give some characters another font.
    QList<QRawFont> m_rawFonts;
    QHash<quint32, Glyph> m_units;
    QHash<quint64, Join> m_joins;
    // Handed the glyphs of each draw: a run of its own per draw would be
    // allocated anew every time.
    mutable QGlyphRun m_run;
    // How far a glyph's ink may reach from its place.
    qreal m_lineHeight = 0;
    int m_shapedTexts = 0;
};
