#include "platform/TButton.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QResizeEvent>

#include <algorithm>

TButton::TButton(QWidget *parent, const QString &caption, const QFont &font, const QSize &size)
    : QPushButton(parent), m_caption(caption), m_layoutFont(font)
{
    resize(size);
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_onClick)
            m_onClick(this);
    });
    fitCaption();
}

void TButton::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    fitCaption();
}

void TButton::fitCaption()
{
    // Leave room for the frame and a little air on either side.
    const int room = width() - 12;
    QFont f = m_layoutFont;
    const int full = QFontMetrics(f).horizontalAdvance(m_caption);
    if (full > room && f.pixelSize() > 8) {
        // The width grows about in proportion to the size, so the search
        // starts just above the size that proportion gives: every size tried
        // loads a font of its own.
        f.setPixelSize(std::clamp(f.pixelSize() * room / std::max(1, full) + 1, 8, f.pixelSize() - 1));
        while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(m_caption) > room)
            f.setPixelSize(f.pixelSize() - 1);
    }
    if (f != font())
        setFont(f);
    setText(m_caption);
}

void TButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    if (m_onApproach)
        m_onApproach(this);
}

void TButton::focusInEvent(QFocusEvent *event)
{
    QPushButton::focusInEvent(event);
    if (m_onApproach)
        m_onApproach(this);
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    // A focused button is pressed by Enter as well as by Space.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    fitCaption();
}
