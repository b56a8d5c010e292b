#include "instruments/TProgBar.h"

#include "instruments/Reading.h"
#include "platform/controls/Colors.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Bevel lines of the black-white-gray scheme.
const QColor &kOutline = Colors::clGray;
const QColor &kLight = Colors::clWhite;
const QColor &kDark = Colors::clBlack;

// Rounds halves to the even neighbour without relying on the FPU's mode.
double roundHalfEven(double x)
{
    const double down = std::floor(x);
    const double rest = x - down;
    if (rest > 0.5)
        return down + 1.0;
    if (rest < 0.5)
        return down;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

// A one-pixel ring on the rectangle's edge: `light` along the top and left,
// `dark` along the bottom and right. The lower left and upper right corners,
// where light meets dark, are left alone.
void bevel(QPainter &p, const QRect &r, const QColor &light, const QColor &dark)
{
    p.fillRect(r.left(), r.top(), r.width() - 1, 1, light);
    p.fillRect(r.left(), r.top(), 1, r.height() - 1, light);
    p.fillRect(r.left() + 1, r.bottom(), r.width() - 1, 1, dark);
    p.fillRect(r.right(), r.top() + 1, 1, r.height() - 1, dark);
}

void outline(QPainter &p, const QRect &r, const QColor &c)
{
    p.fillRect(r.left(), r.top(), r.width(), 1, c);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, c);
    p.fillRect(r.left(), r.top(), 1, r.height(), c);
    p.fillRect(r.right(), r.top(), 1, r.height(), c);
}

} // namespace

TProgBar::TProgBar(QWidget *parent) : TBufferedControl(parent)
{
    // Every pixel of the rectangle is drawn: nothing beneath need be.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
    redraw();
}

QSize TProgBar::sizeHint() const
{
    return {265, 28};
}

void TProgBar::setValue(double value)
{
    const double before = m_value;
    if (!assign(m_value, value))
        return;
    redrawValue();
    if (QAccessible::isActive() && Reading::differs(before, m_value, m_layout.TextDecPlaces)) {
        QAccessibleValueChangeEvent changed(this, m_value);
        QAccessible::updateAccessibility(&changed);
    }
}

void TProgBar::setBarLayout(const TProgBarLayout &layout)
{
    if (assign(m_layout, layout))
        redraw();
}

QString TProgBar::text() const
{
    // Rounded half away from zero on the magnitude, so -0.3 reads "-0".
    // Stays in double: any value, also inf or nan, only makes a long text.
    const int places = std::max(0, m_layout.TextDecPlaces);
    const double magnitude = std::fabs(m_value);
    const double scale = std::pow(10.0, places);
    const double scaled = magnitude * scale;
    const double rounded = std::isfinite(scaled) ? std::round(scaled) / scale : magnitude;
    const QString digits = QString::number(rounded, 'f', places);
    return m_value < 0.0 ? QLatin1Char('-') + digits : digits;
}

int TProgBar::fillWidth() const
{
    const int trackWidth = std::max(0, track().width());
    const double pixels = trackWidth * (m_value - m_layout.Min) / (m_layout.Max - m_layout.Min);
    // Also catches nan, from the value or from an empty range.
    if (!(pixels > 0.0))
        return 0;
    if (pixels >= trackWidth)
        return trackWidth;
    return int(roundHalfEven(pixels));
}

QRect TProgBar::track() const
{
    return rect().marginsRemoved(m_layout.Margins);
}

void TProgBar::redraw()
{
    ++m_redraws;
    const qreal dpr = devicePixelRatioF();
    if (size().isEmpty()) {
        m_picture = QPixmap();
        m_drawnFill = -1;
        return;
    }
    const QSize deviceSize = (QSizeF(size()) * dpr).toSize();
    if (m_picture.size() != deviceSize)
        m_picture = QPixmap(deviceSize);
    m_picture.setDevicePixelRatio(dpr);
    {
        QPainter p(&m_picture);
        drawBar(p, true);
    }
    m_drawnFill = fillWidth();
    m_drawnText = text();
    m_drawnTextBox = m_layout.TextVisible ? textBox(m_drawnText) : QRect();
    update();
}

void TProgBar::redrawValue()
{
    if (m_picture.isNull()) {
        redraw();
        return;
    }
    ++m_redraws;
    const int fill = fillWidth();
    const QString shown = m_layout.TextVisible ? text() : m_drawnText;
    if (fill == m_drawnFill && shown == m_drawnText)
        return;
    // Only the track between the old and the new end of the fill changes,
    // and, with a new text, the boxes of the old and the new text;
    // everything drawn there is drawn again.
    const QRect t = track();
    const QRect strip(t.left() + std::min(fill, m_drawnFill), t.top(), std::abs(fill - m_drawnFill),
                      t.height());
    if (shown == m_drawnText && !strip.intersects(m_drawnTextBox)) {
        // Inside the track, clear of the text, the strip holds the fill's
        // colour or the track's and nothing else.
        {
            QPainter p(&m_picture);
            p.fillRect(strip, fill > m_drawnFill ? m_layout.ColorMin : m_layout.ColorBackGnd);
        }
        m_drawnFill = fill;
        update(strip);
        return;
    }
    QRegion area(strip);
    QRect textBoxNow = m_drawnTextBox;
    if (shown != m_drawnText) {
        textBoxNow = textBox(shown);
        area += m_drawnTextBox;
        area += textBoxNow;
        area &= rect();
    }
    {
        QPainter p(&m_picture);
        p.setClipRegion(area);
        // The text is laid out only where it meets the area.
        drawBar(p, area.intersects(textBoxNow) || area.intersects(m_drawnTextBox));
    }
    m_drawnFill = fill;
    m_drawnText = shown;
    m_drawnTextBox = textBoxNow;
    update(area);
}

void TProgBar::drawBar(QPainter &p, bool withText) const
{
    p.fillRect(rect(), m_layout.ColorMargin);
    const QRect t = track();
    p.fillRect(t, m_layout.ColorBackGnd);
    p.fillRect(t.left(), t.top(), fillWidth(), t.height(), m_layout.ColorMin);

    // Both bevels lie in the margin: a line ring next to its edge and a
    // gray outline around that.
    const QRect sunken = t.adjusted(-1, -1, 1, 1);
    bevel(p, sunken, kDark, kLight);
    outline(p, sunken.adjusted(-1, -1, 1, 1), kOutline);
    const QRect raised = rect().adjusted(1, 1, -1, -1);
    bevel(p, raised, kLight, kDark);
    outline(p, rect(), kOutline);

    if (m_layout.TextVisible && withText) {
        const QString s = text();
        p.setFont(font());
        p.setPen(m_layout.FontColor);
        const QFontMetrics fm = p.fontMetrics();
        const int left = m_layout.TextPos.x() - fm.horizontalAdvance(s) / 2;
        const int top = m_layout.TextPos.y() - fm.height() / 2;
        p.drawText(left, top + fm.ascent(), s);
    }
}

QRect TProgBar::textBox(const QString &s) const
{
    // As drawBar places it, with a margin of half a line either side for
    // glyphs that reach beyond their advances.
    const QFontMetrics fm(font());
    const int width = fm.horizontalAdvance(s);
    const int reach = fm.height() / 2;
    return QRect(m_layout.TextPos.x() - width / 2, m_layout.TextPos.y() - fm.height() / 2, width, fm.height())
        .adjusted(-reach, -reach, reach, reach);
}
