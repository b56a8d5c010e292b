#include "instruments/TMeter.h"

#include "instruments/Reading.h"
#include "instruments/StrokeRegion.h"
#include "platform/controls/Colors.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The pivot sits this far above the bottom edge, and the scale's ends this
// far in from the sides.
constexpr int kPivotAboveBottom = 18;
constexpr double kScaleInset = 18.0;
// 1 / cos 30°: the scale's ends lie at ±60° from the vertical.
constexpr double kEndsToRadius = 1.1547;
// A low widget limits the radius to its height less this.
constexpr int kRadiusHeadroom = 34;
constexpr double kStartAngle = 150.0;
constexpr double kSweep = 120.0;
constexpr int kMajorTickLength = 8;
constexpr int kMinorTickLength = 4;
constexpr double kLabelGap = 15.0;
constexpr double kNeedleGap = 4.0;

// Bevel and frame lines of the black-white-gray scheme.
const QColor &kShadow = Colors::clGray;
const QColor &kLight = Colors::clWhite;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Label step: range / nrTicks rounded down to 1, 2 or 5 times a power of ten,
// with the number of minor intervals each step is split into.
struct ScaleSteps
{
    double major = 0.0;
    int minorPerMajor = 1;
};

ScaleSteps scaleSteps(double range, int nrTicks)
{
    if (!(range > 0.0) || nrTicks < 1 || !std::isfinite(range))
        return {};
    const double raw = range / nrTicks;
    double decade = std::pow(10.0, std::floor(std::log10(raw)));
    double mantissa = raw / decade;
    // log10 may land just below a whole power for raw = 10^k.
    if (mantissa >= 10.0 - 1e-9) {
        decade *= 10.0;
        mantissa /= 10.0;
    }
    constexpr double eps = 1e-9;
    if (mantissa >= 5.0 - eps)
        return {5.0 * decade, 5};
    if (mantissa >= 2.0 - eps)
        return {2.0 * decade, 4};
    return {decade, 5};
}

// Lets pens drawn through whole coordinates cover exactly the pixel right
// and below each point. Qt draws a pen of one device pixel with its aliased
// line rasterizer, which does that by itself; wider pens (a ratio above 1)
// are filled outlines centred on the line, so the point moves to the
// pixel's centre.
void alignStrokes(QPainter &p)
{
    if (p.device()->devicePixelRatioF() > 1.0)
        p.translate(0.5, 0.5);
}

// Line of pixels from (x, y), `length` long; fillRect keeps it exactly one
// logical pixel wide at every device pixel ratio.
void hLine(QPainter &p, int x, int y, int length, const QColor &c)
{
    if (length > 0)
        p.fillRect(x, y, length, 1, c);
}

void vLine(QPainter &p, int x, int y, int length, const QColor &c)
{
    if (length > 0)
        p.fillRect(x, y, 1, length, c);
}

// Pivot cap: the pixels whose centres lie in the upper half of the disc of
// `radius` around the corner point `pivot`, on a block 2 × radius wide from
// the pivot's row down to `bottom` (exclusive). Raised, lit from the upper
// left: light along the left side and the half-circle, shadow along the
// right side and the lowest 45° of the half-circle on the right.
void drawCap(QPainter &p, QPoint pivot, int radius, int bottom, const QColor &cover)
{
    const int px = pivot.x();
    const int py = pivot.y();
    int aboveFirst = px;
    int aboveLast = px - 1;
    for (int y = py - radius; y < py; ++y) {
        const double dy = y + 0.5 - py;
        const double half = std::sqrt(double(radius) * radius - dy * dy);
        const int first = int(std::ceil(px - half - 0.5));
        const int last = int(std::floor(px + half - 0.5));
        p.fillRect(first, y, last - first + 1, 1, cover);
        // The rim is what the row above leaves open, and the row's ends.
        for (int x = first; x <= last; ++x) {
            if (x != first && x != last && x >= aboveFirst && x <= aboveLast)
                continue;
            const double angle = std::atan2(-dy, x + 0.5 - px) * 180.0 / std::numbers::pi;
            p.fillRect(x, y, 1, 1, angle < 45.0 ? kShadow : kLight);
        }
        aboveFirst = first;
        aboveLast = last;
    }
    if (bottom > py) {
        p.fillRect(px - radius, py, 2 * radius, bottom - py, cover);
        vLine(p, px - radius, py, bottom - py, kLight);
        vLine(p, px + radius - 1, py, bottom - py, kShadow);
    }
}

} // namespace

struct TMeter::Geometry
{
    QPoint pivot;
    double radius = 0.0;
    double minValue = 0.0;
    double maxValue = 0.0;

    // Direction of a value on the scale, degrees anticlockwise from the right.
    double angle(double value) const
    {
        const double f = maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0.0;
        return kStartAngle - kSweep * f;
    }
    QPointF pointF(double rho, double degrees) const
    {
        const double a = radians(degrees);
        return {pivot.x() + rho * std::cos(a), pivot.y() - rho * std::sin(a)};
    }
    QPoint point(double rho, double degrees) const { return pointF(rho, degrees).toPoint(); }
};

TMeter::TMeter(QWidget *parent) : TBufferedControl(parent)
{
    // Every pixel of the rectangle is drawn: nothing beneath need be.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
}

QSize TMeter::sizeHint() const
{
    return {265, 209};
}

void TMeter::setValue(double value)
{
    // Compared before limiting: a value off the scale redraws every time.
    if (value == m_value)
        return;
    const double before = m_value;
    const double low = m_layout.MinValue, high = m_layout.MaxValue;
    m_value = value > high ? high : (value >= low ? value : low);
    redraw();
    if (QAccessible::isActive() && Reading::differs(before, m_value, Reading::kMeterDecimals)) {
        QAccessibleValueChangeEvent changed(this, m_value);
        QAccessible::updateAccessibility(&changed);
    }
}

void TMeter::setMeterLayout(const TMeterLayout &layout)
{
    if (!assign(m_layout, layout))
        return;
    m_value = std::clamp(m_value, layout.MinValue, std::max(layout.MinValue, layout.MaxValue));
    configure();
}

void TMeter::preparePicture()
{
    // Only a gauge that was never drawn gets its picture here.
    if (!m_composed)
        compose();
}

TMeter::Geometry TMeter::dialGeometry() const
{
    Geometry g;
    g.pivot = QPoint(width() / 2, height() - kPivotAboveBottom);
    g.radius = std::min((width() / 2.0 - kScaleInset) * kEndsToRadius,
                        double(height() - kRadiusHeadroom));
    g.minValue = m_layout.MinValue;
    g.maxValue = m_layout.MaxValue;
    return g;
}

void TMeter::configure()
{
    m_layersValid = false;
    if (m_composed)
        redraw();
}

void TMeter::redraw()
{
    ++m_redraws;
    const QRegion changed = compose();
    if (!changed.isEmpty())
        update(changed);
}

QRegion TMeter::compose()
{
    if (size().isEmpty()) {
        m_picture = m_face = m_cover = QPixmap();
        m_layersValid = false;
        m_composed = true;
        return {};
    }
    QRegion changed;
    if (!m_layersValid || !m_composed) {
        drawLayers();
        changed = rect();
    }
    const NeedleShape shape = needleShape(dialGeometry());
    if (changed.isEmpty() && shape == m_shape)
        return {};
    const QRegion needle = needleArea(shape);
    // Outside the old and the new needle the picture keeps the layers'
    // pixels; inside, they are put back and the needle drawn between them.
    // Composed in one rectangle around both (three draws, where a draw per
    // piece would cost more than the pixels it saves); only the pieces
    // along them are shown anew.
    const QRegion area = changed.isEmpty() ? (m_needleArea + needle) : changed;
    {
        QPainter p(&m_picture);
        p.setClipRect(area.boundingRect());
        p.drawPixmap(0, 0, m_face);
        drawNeedle(p, shape);
        p.drawPixmap(0, 0, m_cover);
    }
    m_shape = shape;
    m_needleArea = needle;
    m_composed = true;
    return area;
}

void TMeter::drawLayers()
{
    const qreal dpr = devicePixelRatioF();
    const QSize deviceSize = (QSizeF(size()) * dpr).toSize();
    if (m_picture.size() != deviceSize) {
        m_picture = QPixmap(deviceSize);
        m_face = QPixmap(deviceSize);
        m_cover = QPixmap(deviceSize);
    }
    for (QPixmap *layer : {&m_picture, &m_face, &m_cover})
        layer->setDevicePixelRatio(dpr);

    const Geometry g = dialGeometry();
    {
        QPainter p(&m_face);
        p.fillRect(rect(), m_layout.ColorBakG);
        if (m_layout.ScaleVisible)
            drawScale(p, g);
        const QString &caption = m_layout.Caption;
        if (!caption.isEmpty()) {
            p.setFont(m_layout.FontCaption);
            p.setPen(m_layout.FontCaptionColor);
            const QFontMetrics fm = p.fontMetrics();
            const int top = g.pivot.y() - qRound(g.radius / 3.0) - fm.height() / 2;
            const int left = g.pivot.x() - fm.horizontalAdvance(caption) / 2;
            p.drawText(left, top + fm.ascent(), caption);
        }
    }
    m_cover.fill(Qt::transparent);
    {
        QPainter p(&m_cover);
        drawCover(p, g);
        drawFrame(p);
    }
    m_layersValid = true;
}

TMeter::NeedleShape TMeter::needleShape(const Geometry &g) const
{
    NeedleShape shape;
    const TNeedleLayout &needle = m_layout.Needle;
    if (!needle.Visible)
        return shape;
    const double a = g.angle(m_value);
    const double length = (g.radius - kNeedleGap) * needle.PercentNeedleLength / 100.0;
    const QPointF tip = g.pointF(length, a);
    // From the tip back towards the pivot, then turned for the barbs.
    const auto back = [&](double rho, double turn) {
        const double b = radians(a + 180.0 + turn);
        return (tip + QPointF(rho * std::cos(b), -rho * std::sin(b))).toPoint();
    };
    const double half = needle.HeadAngle / 2.0;
    const QPoint rear = back(needle.HeadMidLeng, 0.0);
    shape.shaft = QLine(g.pivot, rear);
    shape.head = QPolygon({tip.toPoint(), back(needle.HeadSize, half), rear,
                           back(needle.HeadSize, -half)});
    return shape;
}

QRegion TMeter::needleArea(const NeedleShape &shape) const
{
    if (shape.head.isEmpty())
        return {};
    // The pen's own width and the half-pixel shift of wide pens.
    constexpr int kPenReach = 2;
    const QRect head = shape.head.boundingRect().adjusted(-kPenReach, -kPenReach, kPenReach, kPenReach);
    const int pieces = int(std::lround(kStrokePieces * devicePixelRatioF()));
    return (strokeRegion(shape.shaft, kPenReach, pieces) + head) & rect();
}

void TMeter::drawScale(QPainter &p, const Geometry &g) const
{
    const double r = g.radius;
    const double minValue = m_layout.MinValue, maxValue = m_layout.MaxValue;
    const ScaleSteps steps = scaleSteps(maxValue - minValue, m_layout.NrTicks);

    p.save();
    alignStrokes(p);
    p.setPen(QPen(m_layout.ColorScale, 1.0));
    p.setBrush(Qt::NoBrush);
    if (m_layout.ScaleLine) {
        const int R = qRound(r);
        p.drawArc(QRect(g.pivot.x() - R, g.pivot.y() - R, 2 * R, 2 * R),
                  qRound((kStartAngle - kSweep) * 16), qRound(kSweep * 16));
    }
    if (steps.major <= 0.0) {
        p.restore();
        return;
    }
    // Ticks are counted in whole steps so that 1.3 / 0.05 still hits 26.
    const auto firstIndex = [&](double step) { return std::ceil(minValue / step - 1e-9); };
    const auto lastIndex = [&](double step) { return std::floor(maxValue / step + 1e-9); };
    const auto tick = [&](double value, int length) {
        const double a = g.angle(value);
        p.drawLine(g.point(r, a), g.point(r - length, a));
    };
    if (m_layout.ShortTicks) {
        const double minor = steps.major / steps.minorPerMajor;
        for (double i = firstIndex(minor); i <= lastIndex(minor); ++i) {
            if (std::fmod(i, steps.minorPerMajor) != 0.0)
                tick(i * minor, kMinorTickLength);
        }
    }
    for (double i = firstIndex(steps.major); i <= lastIndex(steps.major); ++i)
        tick(i * steps.major, kMajorTickLength);
    p.restore();

    // Labels sit inside the ticks, kept clear of them by the size of the
    // scale's end value written out.
    p.setFont(m_layout.Font);
    p.setPen(m_layout.FontColor);
    const QLocale c = QLocale::c();
    const QFontMetrics fm = p.fontMetrics();
    const QString widest = c.toString(maxValue, 'f', m_layout.DecPlaces);
    const double w = fm.horizontalAdvance(widest);
    const double h = fm.height();
    for (double i = firstIndex(steps.major); i <= lastIndex(steps.major); ++i) {
        const double value = i * steps.major;
        // 0 * a negative step is -0, which would read "-0.0".
        const QString text = c.toString(value == 0.0 ? 0.0 : value, 'f', m_layout.DecPlaces);
        const double a = radians(g.angle(value));
        const int cx = qRound(g.pivot.x() + (r - w / 2 - kLabelGap) * std::cos(a));
        const int cy = qRound(g.pivot.y() - (r - h / 2 - kLabelGap) * std::sin(a));
        const int left = cx - fm.horizontalAdvance(text) / 2;
        const int top = cy - fm.height() / 2;
        p.drawText(left, top + fm.ascent(), text);
    }
}

void TMeter::drawNeedle(QPainter &p, const NeedleShape &shape) const
{
    if (shape.head.isEmpty())
        return;
    p.save();
    alignStrokes(p);
    p.setPen(QPen(m_layout.Needle.ColorOutline, 1.0));
    p.setBrush(m_layout.Needle.ColorBody);
    p.drawLine(shape.shaft);
    p.drawPolygon(shape.head);
    p.restore();
}

void TMeter::drawCover(QPainter &p, const Geometry &g) const
{
    const int w = width();
    const int h = height();
    const int side = m_layout.RimSide, top = m_layout.RimTop, bottom = m_layout.RimBottom;
    const QColor &cover = m_layout.ColorCover;
    p.fillRect(0, 0, side, h, cover);
    p.fillRect(w - side, 0, side, h, cover);
    p.fillRect(0, 0, w, top, cover);
    p.fillRect(0, h - bottom, w, bottom, cover);

    const QRect dial(side, top, w - 2 * side, h - top - bottom);
    const int px = g.pivot.x();
    const int py = g.pivot.y();
    const int a = m_layout.AnchorSize;
    const bool cap = a > 0;
    // Sunken dial: shadow along the top and left, light along the bottom
    // and right; the cap breaks the bottom line.
    hLine(p, dial.left(), dial.top(), dial.width() - 1, kShadow);
    vLine(p, dial.left(), dial.top(), dial.height() - 1, kShadow);
    vLine(p, dial.right(), dial.top(), dial.height(), kLight);
    if (cap && py <= dial.bottom()) {
        hLine(p, dial.left(), dial.bottom(), px - a - dial.left(), kLight);
        hLine(p, px + a, dial.bottom(), dial.right() + 1 - (px + a), kLight);
    } else {
        hLine(p, dial.left(), dial.bottom(), dial.width(), kLight);
    }

    if (cap)
        drawCap(p, g.pivot, a, dial.bottom() + 1, cover);
}

void TMeter::drawFrame(QPainter &p) const
{
    // Engraved: a shadow outline with a light line one pixel right and below.
    const int w = width();
    const int h = height();
    hLine(p, 0, 0, w - 1, kShadow);
    hLine(p, 0, h - 2, w - 1, kShadow);
    vLine(p, 0, 0, h - 1, kShadow);
    vLine(p, w - 2, 0, h - 1, kShadow);
    vLine(p, 1, 1, h - 3, kLight);
    hLine(p, 1, 1, w - 3, kLight);
    hLine(p, 1, h - 1, w - 1, kLight);
    vLine(p, w - 1, 1, h - 1, kLight);
}
