#include "platform/controls/TLabel.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLine>
#include <QtMath>

#include <algorithm>

TLabel::TLabel(QWidget *parent, const QString &caption, const QFont &font, const QColor &color)
    : QWidget(parent), m_pen(color)
{
    m_layout.setCacheEnabled(true);
    // The font first, while there is no text to lay out for it.
    setFont(font);
    m_caption = caption;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The text starts at the left edge: a resize repaints only the strip
    // that is new, and setCaption repaints what changed.
    setAttribute(Qt::WA_StaticContents);
    m_cache = GlyphRunCache::forFont(this->font());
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
    const std::optional<QRect> changed = layOut(same - 1);
    adjustBounds();
    if (changed) {
        // Set from glyphs before and after: only the glyphs that changed.
        if (!changed->isEmpty())
            update(*changed);
    } else {
        const qreal kept = keptWidth(same);
        // Glyphs may reach a little into their neighbours' room.
        const int left = kept == keptBefore ? std::max(0, qFloor(kept) - 2) : 0;
        update(QRect(left, 0, std::max(oldWidth, width()) - left, height()));
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
    }
}

void TLabel::shapeAhead(QStringView characters)
{
    if (m_cache)
        m_cache->shapeAhead(characters);
}

void TLabel::setFontColor(const QColor &color)
{
    if (color == m_pen.color())
        return;
    m_pen.setColor(color);
    update();
}

void TLabel::setAutoSize(bool on)
{
    m_autoSize = on;
    adjustBounds();
}

std::optional<QRect> TLabel::layOut(qsizetype kept)
{
    const QFontMetrics fm(font());
    m_ascent = fm.ascent();
    // Glyphs kept from the last caption only when it was laid out the same
    // way.
    const bool wasFromGlyphs = m_fromGlyphs;
    const GlyphRunCache::Glyphs &before = m_glyphSets[m_shown];
    GlyphRunCache::Glyphs &after = m_glyphSets[m_shown ^ 1];
    m_fromGlyphs = m_cache && m_cache->lay(m_caption, &after, before, wasFromGlyphs ? kept : 0);
    if (m_fromGlyphs) {
        m_shown ^= 1;
        if (wasFromGlyphs)
            return m_cache->changedInk(before, after, m_ascent);
        return std::nullopt;
    }
    m_layout.setText(m_caption);
    m_layout.setFont(font());
    m_layout.beginLayout();
    const QTextLine line = m_layout.createLine();
    m_layout.endLayout();
    m_lineTop = line.isValid() ? m_ascent - line.ascent() : 0;
    return std::nullopt;
}

qreal TLabel::keptWidth(qsizetype same) const
{
    // Up to the start of the last unchanged character, which may touch the
    // first changed one.
    if (same < 2)
        return 0;
    if (m_fromGlyphs)
        return m_glyphSets[m_shown].charX.at(same - 1);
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
        width = qRound(m_fromGlyphs ? m_glyphSets[m_shown].advance : line.horizontalAdvance());
    resize(width, fm.height());
}

void TLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_cache = GlyphRunCache::forFont(font());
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
    painter.setPen(m_pen);
    if (!m_fromGlyphs) {
        painter.setFont(font());
        m_layout.draw(&painter, QPointF(0, m_lineTop));
        return;
    }
    m_cache->draw(painter, m_glyphSets[m_shown], m_ascent, event->rect());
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
