#include "platform/controls/TButton.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/fonts/Fonts.h"

#include <algorithm>

namespace {

// The focus ring: dark, light, dark from the edge inwards. Any background
// has a contrast of more than 4.5 : 1 against one of the two outer rings,
// and the inner dark ring stands out against the light button face.
const QColor kFocusDark(10, 50, 110);
const QColor kFocusLight(255, 255, 255);
// Width of each of the three rings; small buttons get thinner ones so
// that their caption keeps its room.
constexpr int kFocusRing = 2;
constexpr int kFocusRingSmall = 1;
constexpr int kSmallButtonHeight = 40;

void drawFocusMark(QPainter &p, const QRect &bounds)
{
    const int ring = bounds.height() >= kSmallButtonHeight ? kFocusRing : kFocusRingSmall;
    QRect r = bounds;
    for (const QColor &colour : {kFocusDark, kFocusLight, kFocusDark}) {
        const QRect inner = r.adjusted(ring, ring, -ring, -ring);
        p.fillRect(QRect(r.left(), r.top(), r.width(), ring), colour);
        p.fillRect(QRect(r.left(), inner.bottom() + 1, r.width(), ring), colour);
        p.fillRect(QRect(r.left(), inner.top(), ring, inner.height()), colour);
        p.fillRect(QRect(inner.right() + 1, inner.top(), ring, inner.height()), colour);
        r = inner;
    }
}

} // namespace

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
    const QRect before = captionArea();
    const QFont fontBefore = font();
    m_caption = caption;
    // Qt would repaint the whole button for a new text; in the same font
    // only the old and the new caption's pixels change.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    fitCaption();
    setAttribute(Qt::WA_UpdatesDisabled, false);
    if (font() == fontBefore)
        update(before | captionArea());
    else
        update();
}

QRect TButton::captionArea() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QRect text = fontMetrics().boundingRect(contents, Qt::AlignCenter | Qt::TextShowMnemonic, m_caption);
    // The extra strikes of a bold caption spread to both sides, a pressed
    // button shifts its caption, and the glyphs' smoothing may reach a
    // pixel or two beyond their advances.
    const int strikes = Fonts::emboldening(font());
    const int dx = style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this);
    const int dy = style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this);
    constexpr int kSmoothing = 2;
    return text.adjusted(-strikes / 2 - kSmoothing, -kSmoothing, strikes - strikes / 2 + dx + kSmoothing,
                         dy + kSmoothing)
           & rect();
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

void TButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style's own focus hint is a thin tinted border that only shows
    // after a key press; the ring below replaces it.
    const bool focused = option.state & QStyle::State_HasFocus;
    option.state &= ~QStyle::State_HasFocus;
    p.drawControl(QStyle::CE_PushButtonBevel, option);

    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int strikes = Fonts::emboldening(font());
    label.rect.translate(-strikes / 2, 0);
    for (int i = 0; i <= strikes; ++i) {
        p.drawControl(QStyle::CE_PushButtonLabel, label);
        label.rect.translate(1, 0);
    }
    if (focused)
        drawFocusMark(p, rect());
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
