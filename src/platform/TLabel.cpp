#include "platform/TLabel.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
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

// What Qt made of each unit and of each pair of neighbouring units, asked
// once per font: a caption of known pairs needs no shaping.
class TLabel::GlyphCache
{
public:
    explicit GlyphCache(const QFont &font) : m_font(font) {}

    // Labels in the same font share what has been shaped.
    static std::shared_ptr<GlyphCache> forFont(const QFont &font)
    {
        static QHash<QString, std::weak_ptr<GlyphCache>> caches;
        std::weak_ptr<GlyphCache> &slot = caches[font.key()];
        std::shared_ptr<GlyphCache> cache = slot.lock();
        if (!cache || cache->m_font != font) {
            cache = std::make_shared<GlyphCache>(font);
            slot = cache;
        }
        return cache;
    }

    const QRawFont &rawFont(int font) const { return m_rawFonts.at(font); }

    // False when some character or pair needs the text shaped as a whole.
    // The first `kept` glyphs are those of the text laid out before, which
    // agrees with this one in its first kept + 1 characters.
    bool lay(const QString &text, Glyphs *glyphs, qsizetype kept = 0);

private:
    // font < 0: the unit does not come out as exactly one glyph.
    struct Glyph
    {
        quint32 index = 0;
        int font = -1;
        qreal advance = 0;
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

    QFont m_font;
    // A font fallback may give some characters another font.
    QList<QRawFont> m_rawFonts;
    QHash<quint32, Glyph> m_units;
    QHash<quint64, Join> m_joins;
};

int TLabel::GlyphCache::fontNumber(const QRawFont &font)
{
    const qsizetype known = m_rawFonts.indexOf(font);
    if (known >= 0)
        return int(known);
    m_rawFonts.append(font);
    return int(m_rawFonts.size() - 1);
}

QList<TLabel::GlyphCache::Placed> TLabel::GlyphCache::shape(const QString &text, qreal *advance)
{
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

TLabel::GlyphCache::Glyph TLabel::GlyphCache::glyph(quint32 unit)
{
    const auto known = m_units.constFind(unit);
    if (known != m_units.cend())
        return *known;
    Glyph glyph;
    const QString text = unitText(unit);
    if (std::all_of(text.cbegin(), text.cend(), shapesAlone)) {
        qreal advance = 0;
        const QList<Placed> placed = shape(text, &advance);
        if (placed.size() == 1 && placed.first().position == QPointF())
            glyph = {placed.first().index, placed.first().font, advance};
    }
    m_units.insert(unit, glyph);
    return glyph;
}

TLabel::GlyphCache::Join TLabel::GlyphCache::join(quint32 left, quint32 right)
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

bool TLabel::GlyphCache::lay(const QString &text, Glyphs *glyphs, qsizetype kept)
{
    // Kept glyphs stand where they stood, kerned towards their unchanged
    // right neighbour; a merged pair anywhere would shift the count.
    if (kept <= 0 || kept >= text.size() || glyphs->indexes.size() != glyphs->charX.size()
        || kept >= glyphs->indexes.size())
        kept = 0;
    glyphs->indexes.resize(kept);
    glyphs->positions.resize(kept);
    glyphs->fonts.resize(kept);
    qreal x = kept ? glyphs->charX.at(kept) : 0;
    glyphs->charX.resize(kept);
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
                return lay(text, glyphs, 0);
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

TLabel::TLabel(QWidget *parent, const QString &caption, const QFont &font, const QColor &color)
    : QWidget(parent), m_color(color)
{
    m_layout.setCacheEnabled(true);
    // The font first, while there is no text to lay out for it.
    setFont(font);
    m_caption = caption;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The text starts at the left edge: a resize repaints only the strip
    // that is new, and setCaption repaints what changed.
    setAttribute(Qt::WA_StaticContents);
    m_cache = GlyphCache::forFont(this->font());
    layOut();
    adjustBounds();
}

void TLabel::setOnClick(std::function<void(QObject *)> handler)
{
    m_onClick = std::move(handler);
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_onClick);
}

void TLabel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    // A readout changes in its last digits: the pixels left of the first
    // changed character stay as they are and need no repaint.
    const qsizetype same = std::mismatch(m_caption.cbegin(), m_caption.cend(),
                                         caption.cbegin(), caption.cend()).first
                           - m_caption.cbegin();
    const qreal keptBefore = keptWidth(same);
    const int oldWidth = width();
    m_caption = caption;
    // The glyphs before the last unchanged character keep their places.
    layOut(same - 1);
    adjustBounds();
    const qreal kept = keptWidth(same);
    // Glyphs may reach a little into their neighbours' room.
    const int left = kept == keptBefore ? std::max(0, qFloor(kept) - 2) : 0;
    update(QRect(left, 0, std::max(oldWidth, width()) - left, height()));
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void TLabel::setFontColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TLabel::setAutoSize(bool on)
{
    m_autoSize = on;
    adjustBounds();
}

void TLabel::layOut(qsizetype kept)
{
    const QFontMetrics fm(font());
    m_ascent = fm.ascent();
    m_lineHeight = fm.height();
    // Glyphs kept from the last caption only when it was laid out the same
    // way.
    m_fromGlyphs = m_cache && m_cache->lay(m_caption, &m_glyphs, m_fromGlyphs ? kept : 0);
    if (m_fromGlyphs)
        return;
    m_layout.setText(m_caption);
    m_layout.setFont(font());
    m_layout.beginLayout();
    const QTextLine line = m_layout.createLine();
    m_layout.endLayout();
    m_lineTop = line.isValid() ? m_ascent - line.ascent() : 0;
}

qreal TLabel::keptWidth(qsizetype same) const
{
    // Up to the start of the last unchanged character, which may touch the
    // first changed one.
    if (same < 2)
        return 0;
    if (m_fromGlyphs)
        return m_glyphs.charX.at(same - 1);
    const QTextLine line = m_layout.lineAt(0);
    return line.isValid() ? line.cursorToX(int(same - 1)) : 0;
}

void TLabel::adjustBounds()
{
    if (!m_autoSize)
        return;
    const QFontMetrics fm(font());
    const QTextLine line = m_fromGlyphs ? QTextLine() : m_layout.lineAt(0);
    int width = 0;
    // An empty label keeps the size of one blank, so it stays findable.
    if (m_caption.isEmpty() || (!m_fromGlyphs && !line.isValid()))
        width = fm.horizontalAdvance(QStringLiteral(" "));
    else
        width = qRound(m_fromGlyphs ? m_glyphs.advance : line.horizontalAdvance());
    resize(width, fm.height());
}

void TLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_cache = GlyphCache::forFont(font());
        layOut();
        adjustBounds();
    }
}

void TLabel::click()
{
    if (m_onClick)
        m_onClick(this);
}

void TLabel::paintEvent(QPaintEvent *event)
{
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(m_color);
    if (!m_fromGlyphs) {
        painter.setFont(font());
        m_layout.draw(&painter, QPointF(0, m_lineTop));
        return;
    }
    // A readout repaints only its last characters: glyphs whose room lies
    // more than a line height away from the strip cannot reach into it.
    const QRect strip = event->rect();
    const qreal reach = m_lineHeight;
    const Glyphs &g = m_glyphs;
    const qsizetype count = g.indexes.size();
    qsizetype from = 0;
    while (from < count
           && (from + 1 < count ? g.positions.at(from + 1).x() : g.advance) + reach < strip.left())
        ++from;
    qsizetype to = from;
    while (to < count && g.positions.at(to).x() - reach <= strip.right() + 1)
        ++to;
    // One run per font, drawn straight from the label's arrays.
    QGlyphRun run;
    for (qsizetype start = from; start < to;) {
        qsizetype end = start + 1;
        while (end < to && g.fonts.at(end) == g.fonts.at(start))
            ++end;
        run.setRawFont(m_cache->rawFont(g.fonts.at(start)));
        run.setRawData(g.indexes.constData() + start, g.positions.constData() + start, int(end - start));
        painter.drawGlyphRun(QPointF(0, m_ascent), run);
        start = end;
    }
}

void TLabel::mousePressEvent(QMouseEvent *event)
{
    if (!m_onClick || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
}

void TLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (!m_onClick || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (wasPressed && rect().contains(event->position().toPoint()))
        click();
}
