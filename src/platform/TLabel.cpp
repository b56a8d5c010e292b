#include "platform/TLabel.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLine>
#include <QtMath>

#include <algorithm>

TLabel::TLabel(QWidget *parent, const QString &caption, const QFont &font, const QColor &color)
    : QWidget(parent), m_caption(caption), m_color(color)
{
    m_layout.setCacheEnabled(true);
    setFont(font);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The text starts at the left edge: a resize repaints only the strip
    // that is new, and setCaption repaints what changed.
    setAttribute(Qt::WA_StaticContents);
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
    layOut();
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

void TLabel::layOut()
{
    m_layout.setText(m_caption);
    m_layout.setFont(font());
    m_layout.beginLayout();
    const QTextLine line = m_layout.createLine();
    m_layout.endLayout();
    m_lineTop = line.isValid() ? QFontMetrics(font()).ascent() - line.ascent() : 0;
}

qreal TLabel::keptWidth(qsizetype same) const
{
    // Up to the start of the last unchanged character, which may touch the
    // first changed one.
    const QTextLine line = m_layout.lineAt(0);
    if (same < 2 || !line.isValid())
        return 0;
    return line.cursorToX(int(same - 1));
}

void TLabel::adjustBounds()
{
    if (!m_autoSize)
        return;
    const QFontMetrics fm(font());
    // An empty label keeps the size of one blank, so it stays findable.
    const QTextLine line = m_layout.lineAt(0);
    const int width = m_caption.isEmpty() || !line.isValid()
                          ? fm.horizontalAdvance(QStringLiteral(" "))
                          : qRound(line.horizontalAdvance());
    resize(width, fm.height());
}

void TLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        layOut();
        adjustBounds();
    }
}

void TLabel::click()
{
    if (m_onClick)
        m_onClick(this);
}

void TLabel::paintEvent(QPaintEvent *)
{
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(font());
    m_layout.draw(&painter, QPointF(0, m_lineTop));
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
