#include "platform/TLabel.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

TLabel::TLabel(QWidget *parent, const QString &caption, const QFont &font, const QColor &color)
    : QWidget(parent), m_caption(caption), m_color(color)
{
    setFont(font);
    setAttribute(Qt::WA_TransparentForMouseEvents);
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
    m_caption = caption;
    adjustBounds();
    update();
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

void TLabel::adjustBounds()
{
    if (!m_autoSize)
        return;
    const QFontMetrics fm(font());
    // An empty label keeps the size of one blank, so it stays findable.
    const QString measured = m_caption.isEmpty() ? QStringLiteral(" ") : m_caption;
    resize(fm.horizontalAdvance(measured), fm.height());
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
    painter.drawText(QPoint(0, QFontMetrics(font()).ascent()), m_caption);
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
