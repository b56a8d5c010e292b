#include "platform/paint/GlyphRunCache.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <QTextLine>
#include <QtMath>

#include <algorithm>

namespace {

// Characters that Qt shapes into one glyph each, the same on their own as
// among others: no surrogates, marks, controls or right-to-left text, and
// only Latin letters besides digits, blanks and signs, so that a caption
// is shaped as one run, just as each pair of it on its own.
bool shapesAlone(QChar c)
{
    if (c.isSurrogate() || c.isMark() || c == QChar::ObjectReplacementCharacter)
        return false;
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        break;
    }
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        break;
    default:
        return false;
    }
    return c.script() == QChar::Script_Latin || c.script() == QChar::Script_Common;
}

// A unit is one character, or two that the font joins into one glyph (as
// "fl"): the first in the high half.
QString unitText(quint32 unit)
{
    const QChar chars[] = {QChar(char16_t(unit >> 16)), QChar(char16_t(unit))};
    return unit > 0xffff ? QString(chars, 2) : QString(chars[1]);
}

} // namespace

GlyphRunCache::GlyphRunCache(const QFont &font) : m_font(font)
{
    m_lineHeight = QFontMetricsF(font).height();
}

std::shared_ptr<GlyphRunCache> GlyphRunCache::forFont(const QFont &font)
{
    static QHash<QString, std::weak_ptr<GlyphRunCache>> caches;
    std::weak_ptr<GlyphRunCache> &slot = caches[font.key()];
    std::shared_ptr<GlyphRunCache> cache = slot.lock();
    if (!cache || cache->m_font != font) {
        cache = std::make_shared<GlyphRunCache>(font);
        slot = cache;
    }
    return cache;
}

int GlyphRunCache::fontNumber(const QRawFont &font)
{
    const qsizetype known = m_rawFonts.indexOf(font);
    if (known >= 0)
        return int(known);
    m_rawFonts.append(font);
    return int(m_rawFonts.size() - 1);
}

QList<GlyphRunCache::Placed> GlyphRunCache::shape(const QString &text, qreal *advance)
{
    ++m_shapedTexts;
    QTextLayout layout(text, m_font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QList<Placed> placed;
    if (!line.isValid())
        return placed;
    *advance = line.horizontalAdvance();
    const QPointF origin(line.x(), line.y() + line.ascent());
    for (const QGlyphRun &run : line.glyphRuns()) {
        const int font = fontNumber(run.rawFont());
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i)
            placed.append({indexes.at(i), font, positions.at(i) - origin});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        return a.position.x() < b.position.x();
    });
    return placed;
}

GlyphRunCache::Glyph GlyphRunCache::glyph(quint32 unit)
{
    const auto known = m_units.constFind(unit);
    if (known != m_units.cend())
        return *known;
    Glyph glyph;
    const QString text = unitText(unit);
    if (std::all_of(text.cbegin(), text.cend(), shapesAlone)) {
        qreal advance = 0;
        const QList<Placed> placed = shape(text, &advance);
        if (placed.size() == 1 && placed.first().position == QPointF()) {
            const Placed &only = placed.first();
            glyph = {only.index, only.font, advance, m_rawFonts.at(only.font).boundingRect(only.index)};
        }
    }
    m_units.insert(unit, glyph);
    return glyph;
}

GlyphRunCache::Join GlyphRunCache::join(quint32 left, quint32 right)
{
    const quint64 key = quint64(left) << 32 | right;
    const auto known = m_joins.constFind(key);
    if (known != m_joins.cend())
        return *known;
    Join join;
    qreal advance = 0;
    const QList<Placed> placed = shape(unitText(left) + unitText(right), &advance);
    if (placed.size() == 1 && left <= 0xffff && right <= 0xffff) {
        join.usable = join.merged = true;
    } else if (placed.size() == 2) {
        const Glyph a = glyph(left);
        const Glyph b = glyph(right);
        join.kerning = advance - a.advance - b.advance;
        // Kerning anywhere but on the left glyph's advance would not add up
        // pair by pair.
        join.usable = a.font >= 0 && b.font >= 0
                      && placed.at(0).index == a.index && placed.at(0).font == a.font
                      && placed.at(0).position == QPointF()
                      && placed.at(1).index == b.index && placed.at(1).font == b.font
                      && placed.at(1).position == QPointF(a.advance + join.kerning, 0);
    }
    m_joins.insert(key, join);
    return join;
}

void GlyphRunCache::shapeAhead(QStringView characters)
{
    for (const QChar left : characters) {
        glyph(left.unicode());
        for (const QChar right : characters)
            join(left.unicode(), right.unicode());
    }
}

bool GlyphRunCache::lay(const QString &text, Glyphs *glyphs, const Glyphs &before, qsizetype kept)
{
    // Kept glyphs stand where they stood, kerned towards their unchanged
    // right neighbour; a merged pair anywhere would shift the count.
    if (kept <= 0 || kept >= text.size() || before.indexes.size() != before.charX.size()
        || kept >= before.indexes.size())
        kept = 0;
    // Resized, not rebuilt: the lists keep their room from step to step.
    const auto keep = [kept](auto &list, const auto &from) {
        list.resize(kept);
        std::copy_n(from.cbegin(), kept, list.begin());
    };
    keep(glyphs->indexes, before.indexes);
    keep(glyphs->positions, before.positions);
    keep(glyphs->fonts, before.fonts);
    const qreal keptX = kept ? before.charX.at(kept) : 0;
    keep(glyphs->charX, before.charX);
    keep(glyphs->inks, before.inks);
    qreal x = keptX;
    // No kerning to add before the first glyph laid here: a kept position
    // already has it.
    quint32 previous = 0;
    // Looked up one character ahead: the join of a character with the next
    // serves again when both stay single.
    Join ahead;
    for (qsizetype i = kept; i < text.size();) {
        quint32 unit = text.at(i).unicode();
        const Join behind = ahead;
        if (i + 1 < text.size()) {
            ahead = join(unit, text.at(i + 1).unicode());
            if (!ahead.usable)
                return false;
            // A kept place was kerned for the glyph alone, not for a pair
            // merged with what follows.
            if (ahead.merged && i == kept && kept > 0)
                return lay(text, glyphs, before, 0);
            if (ahead.merged)
                unit = unit << 16 | text.at(i + 1).unicode();
        }
        // Every character passes here, alone or in its pair.
        const Glyph glyph = this->glyph(unit);
        if (glyph.font < 0)
            return false;
        if (previous) {
            const Join between = previous <= 0xffff && unit <= 0xffff ? behind : join(previous, unit);
            if (!between.usable || between.merged)
                return false;
            x += between.kerning;
        }
        glyphs->indexes.append(glyph.index);
        glyphs->positions.append(QPointF(x, 0));
        glyphs->fonts.append(glyph.font);
        glyphs->inks.append(glyph.ink);
        const int length = unit > 0xffff ? 2 : 1;
        for (int k = 0; k < length; ++k)
            glyphs->charX.append(x);
        x += glyph.advance;
        previous = unit;
        i += length;
    }
    glyphs->advance = x;
    return true;
}

void GlyphRunCache::draw(QPainter &painter, const Glyphs &g, qreal baseline, const QRect &area) const
{
    // Glyphs whose room lies more than a line height away from the area
    // cannot reach into it.
    const qreal reach = m_lineHeight;
    const qsizetype count = g.indexes.size();
    qsizetype from = 0;
    while (from < count
           && (from + 1 < count ? g.positions.at(from + 1).x() : g.advance) + reach < area.left())
        ++from;
    qsizetype to = from;
    while (to < count && g.positions.at(to).x() - reach <= area.right() + 1)
        ++to;
    // Of those, only the glyphs whose ink meets the area, in runs of
    // neighbours in one font, drawn straight from the arrays.
    const auto meets = [&](qsizetype i) { return ink(g, i, baseline).intersects(area); };
    QGlyphRun &run = m_run;
    for (qsizetype start = from; start < to;) {
        if (!meets(start)) {
            ++start;
            continue;
        }
        qsizetype end = start + 1;
        while (end < to && g.fonts.at(end) == g.fonts.at(start) && meets(end))
            ++end;
        run.setRawFont(m_rawFonts.at(g.fonts.at(start)));
        run.setRawData(g.indexes.constData() + start, g.positions.constData() + start, int(end - start));
        painter.drawGlyphRun(QPointF(0, baseline), run);
        start = end;
    }
}

QRect GlyphRunCache::ink(const Glyphs &g, qsizetype i, qreal baseline) const
{
    // The glyph's ink alone (a blank has none), and a pixel more for the
    // smoothing at its edges: its room on the line holds nothing else.
    const QRectF &drawn = g.inks.at(i);
    if (drawn.isEmpty())
        return {};
    const QPointF at = g.positions.at(i) + QPointF(0, baseline);
    return drawn.translated(at).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRect GlyphRunCache::changedInk(const Glyphs &before, const Glyphs &after, qreal baseline) const
{
    QRect changed;
    const qsizetype common = std::min(before.indexes.size(), after.indexes.size());
    for (qsizetype i = 0; i < std::max(before.indexes.size(), after.indexes.size()); ++i) {
        const bool same = i < common && before.indexes.at(i) == after.indexes.at(i)
                          && before.fonts.at(i) == after.fonts.at(i)
                          && before.positions.at(i) == after.positions.at(i);
        if (same)
            continue;
        if (i < before.indexes.size())
            changed |= ink(before, i, baseline);
        if (i < after.indexes.size())
            changed |= ink(after, i, baseline);
    }
    return changed;
}
