/*
 * Paints flight diagrams as inline objects of a text document, in fixed units that a painter
 * transform scales to the space the layout gives. add() stores a flight and hands out the index
 * that the object's format carries; drawObject() looks it up and draw() builds the picture. Each
 * diagram is a Plot, which turns times and values into chart positions, and the helpers paint onto
 * it in layers: phases first, then grid, curve and touchdown mark. Later layers cover earlier
 * ones, so the order matters.
 */
#include "FlightChart.h"

#include "HelpNumbers.h"

#include "game/FlightConstants.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The chart is drawn in tenths of a millimetre, the full width of the
// page's text.
constexpr qreal kWidth = 1700;
constexpr qreal kHeight = 1000;
// An inch is 25.4 mm, so 254 tenths.
constexpr qreal kTenthsPerInch = 254;

// Two diagrams side by side, and one beneath of the full width; each
// leaves room at its left for the numbers and the title of its axis.
constexpr qreal kColumn = 830;
// 830 + 870 makes the full 1700, which leaves a gap of 40 between the columns.
constexpr qreal kSecondColumn = 870;
constexpr qreal kAxisRoom = 185;
constexpr qreal kRightRoom = 25;
constexpr qreal kCaptionRoom = 45;

// Velocities up to this show in the picture of the flight's last part.
constexpr double kLastPartTop = 120; // m/s

const QColor kEngineShade(205, 205, 205);
const QColor kGrid(170, 170, 170);
// The landing limit, named in the legend: a label on the line would hide
// the flights that keep close to it.
const QPen kLimitPen(Qt::black, 3, Qt::DashLine);

QFont chartFont(int size, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(size);
    f.setBold(bold);
    // As in the text: no ligatures, so that the words stay searchable.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    return f;
}

// A step of 1, 2 or 5 times a power of ten giving about that many ticks.
double niceStep(double span, int ticks)
{
    const double raw = std::max(span, 1e-9) / ticks;
    const double magnitude = std::pow(10, std::floor(std::log10(raw)));
    // One tick more than asked for is fine: a range a little beyond a
    // round number (1001 m/s) keeps its round step.
    for (const double f : {1.0, 2.0, 5.0}) {
        // With a span of 120 and 4 ticks, raw is 30 and magnitude 10: steps of 10 and 20 reach
        // only 50 and 100, so 50 is taken.
        if (f * magnitude * (ticks + 1) >= span * 0.999)
            return f * magnitude;
    }
    return 10 * magnitude;
}

struct Axis
{
    double lo, hi, step;
};

// Rounds both ends outwards to whole steps, so the first and last ticks sit on the plot's edges: 0
// to 120 with a step of 50 becomes 0 to 150. The 1e-9 keeps a quotient that rounding has pushed
// just past a whole number from adding an empty step.
Axis axisFor(double lo, double hi, int ticks)
{
    const double step = niceStep(hi - lo, ticks);
    return {std::floor(lo / step + 1e-9) * step, std::ceil(hi / step - 1e-9) * step, step};
}

using Value = std::function<double(const FlightSample &)>;

double height(const FlightSample &s) { return s.hoehe; }
double velocity(const FlightSample &s) { return s.geschwindigkeit; }

// One diagram: its plot area in the chart, the ranges of its axes.
class Plot
{
public:
    Plot(const QRectF &area, Axis x, Axis y) : m_area(area), m_x(x), m_y(y) {}

    // Larger y lies higher, though the painter's y grows downwards: on an axis from 0 to 150 and
    // an area 230 high, 30 lies 46 above the bottom. Values beyond the axes give points outside
    // the area, so callers clip or clamp where that matters. Both axes need hi above lo.
    QPointF at(double x, double y) const
    {
        return {m_area.left() + (x - m_x.lo) / (m_x.hi - m_x.lo) * m_area.width(),
                m_area.bottom() - (y - m_y.lo) / (m_y.hi - m_y.lo) * m_area.height()};
    }
    qreal xAt(double x) const { return at(x, m_y.lo).x(); }
    const QRectF &area() const { return m_area; }
    const Axis &x() const { return m_x; }
    const Axis &y() const { return m_y; }

private:
    QRectF m_area;
    Axis m_x, m_y;
};

// The steps in which test holds, as runs of times.
QList<std::pair<double, double>> phases(const FlightLog &log,
                                        const std::function<bool(const FlightSample &, const FlightSample &)> &test)
{
    QList<std::pair<double, double>> runs;
    const QList<FlightSample> &s = log.samples();
    for (qsizetype k = 1; k < s.size(); ++k) {
        if (!test(s[k - 1], s[k]))
            continue;
        // Neighbouring steps share a sample, so their times are copies of one number and compare
        // equal exactly. Steps from 3.0 to 3.1 and from 3.1 to 3.2 thus join into one run from 3.0
        // to 3.2.
        if (!runs.isEmpty() && runs.last().second == s[k - 1].zeit)
            runs.last().second = s[k].zeit;
        else
            runs.append({s[k - 1].zeit, s[k].zeit});
    }
    return runs;
}

// An engine switched on without enough fuel does not count. The fuel is read before the step,
// since that is what the step had available.
bool engineBrakes(const FlightSample &before, const FlightSample &after)
{
    return after.triebwerk && before.treibstoff >= ::Flight::kEngineNeeds;
}

bool chuteOut(const FlightSample &, const FlightSample &after)
{
    return after.fallschierm == QLatin1String("ausgefahren");
}

// The lines rise at 45 degrees, so they start one height to the left of the rectangle to reach its
// upper left corner too; the clip cuts off what sticks out.
void hatch(QPainter &p, const QRectF &r)
{
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.setPen(QPen(Qt::black, 1.5));
    constexpr qreal kGap = 22;
    for (qreal x = r.left() - r.height(); x < r.right(); x += kGap)
        p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
    p.restore();
}

void drawPhases(QPainter &p, const Plot &plot, const FlightLog &log)
{
    const QRectF &a = plot.area();
    // A run that crosses an edge of the time range is cut there, as when the last-part plot begins
    // while the engine is already on.
    const auto band = [&](const std::pair<double, double> &run) {
        const qreal left = std::max(a.left(), plot.xAt(run.first));
        const qreal right = std::min(a.right(), plot.xAt(run.second));
        return QRectF(QPointF(left, a.top()), QPointF(right, a.bottom()));
    };
    for (const auto &run : phases(log, engineBrakes))
        p.fillRect(band(run), kEngineShade);
    for (const auto &run : phases(log, chuteOut))
        hatch(p, band(run));
}

void drawGrid(QPainter &p, const Plot &plot, const QString &xTitle, const QString &yTitle)
{
    const QRectF &a = plot.area();
    p.setFont(chartFont(26));
    const QFontMetricsF fm(p.font());
    QPen grid(kGrid, 1.5, Qt::DotLine);
    // Half a step of tolerance, because adding the step repeatedly gathers rounding errors and
    // could otherwise lose the last tick.
    for (double x = plot.x().lo; x <= plot.x().hi + plot.x().step / 2; x += plot.x().step) {
        const qreal px = plot.xAt(x);
        p.setPen(grid);
        p.drawLine(QPointF(px, a.top()), QPointF(px, a.bottom()));
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(px, a.bottom()), QPointF(px, a.bottom() + 10));
        const QString label = HelpNumbers::german(x);
        p.drawText(QRectF(px - 100, a.bottom() + 12, 200, fm.height()), Qt::AlignHCenter | Qt::AlignTop, label);
    }
    for (double y = plot.y().lo; y <= plot.y().hi + plot.y().step / 2; y += plot.y().step) {
        const qreal py = plot.at(plot.x().lo, y).y();
        p.setPen(grid);
        p.drawLine(QPointF(a.left(), py), QPointF(a.right(), py));
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(a.left() - 10, py), QPointF(a.left(), py));
        p.drawText(QRectF(a.left() - 160, py - fm.height() / 2, 145, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   HelpNumbers::german(y));
    }
    p.setPen(QPen(Qt::black, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(a);

    p.setFont(chartFont(28));
    p.drawText(QRectF(a.left(), a.bottom() + 12 + fm.height(), a.width(), 40), Qt::AlignHCenter | Qt::AlignTop,
               xTitle);
    p.save();
    p.translate(a.left() - 165, a.center().y());
    // After the turn, x runs up the page and y to the right, so the box from -40 to 0 lies left of
    // the number labels, which begin 160 left of the plot.
    p.rotate(-90);
    p.drawText(QRectF(-a.height() / 2 - 100, -40, a.height() + 200, 40), Qt::AlignCenter, yTitle);
    p.restore();
}

void drawCurve(QPainter &p, const Plot &plot, const FlightLog &log, const Value &value)
{
    QPolygonF line;
    for (const FlightSample &s : log.samples())
        line << plot.at(s.zeit, value(s));
    p.save();
    // The line holds the whole flight, so the last-part plot relies on this clip to hide the
    // earlier samples.
    p.setClipRect(plot.area(), Qt::IntersectClip);
    p.setPen(QPen(Qt::black, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
    p.restore();
}

void drawLimit(QPainter &p, const Plot &plot)
{
    const double limit = ::Flight::kLandingLimit;
    const qreal y = plot.at(plot.x().lo, limit).y();
    if (y < plot.area().top())
        return;
    p.setPen(kLimitPen);
    p.drawLine(QPointF(plot.area().left(), y), QPointF(plot.area().right(), y));
}

void drawTouchdown(QPainter &p, const Plot &plot, const FlightSample &last, bool landed)
{
    const QPointF at = plot.at(last.zeit, std::max(last.geschwindigkeit, plot.y().lo));
    p.setPen(QPen(Qt::black, 4));
    if (landed) {
        p.setBrush(Qt::white);
        p.drawEllipse(at, 14, 14);
    } else {
        p.drawLine(at + QPointF(-16, -16), at + QPointF(16, 16));
        p.drawLine(at + QPointF(-16, 16), at + QPointF(16, -16));
    }
    // The white fill must not carry over to shapes drawn later.
    p.setBrush(Qt::NoBrush);
}

void caption(QPainter &p, const QRectF &box, const QString &text)
{
    p.setPen(Qt::black);
    p.setFont(chartFont(28, true));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

// Draws one sample with its text and moves x past both, so that consecutive calls line up from
// left to right: a text 100 wide moves it by 72 + 100 + 50 = 222. The pen is set after sample(),
// which may have changed it.
void legendItem(QPainter &p, qreal &x, qreal y, const QString &text,
                const std::function<void(const QRectF &)> &sample)
{
    const QRectF box(x, y, 60, 30);
    sample(box);
    p.setPen(Qt::black);
    p.setFont(chartFont(26));
    const qreal width = QFontMetricsF(p.font()).horizontalAdvance(text);
    p.drawText(QRectF(x + 72, y - 5, width + 10, 40), Qt::AlignLeft | Qt::AlignVCenter, text);
    x += 72 + width + 50;
}

} // namespace

// Flights are only appended, so an index handed out earlier keeps pointing to its flight.
int FlightChart::add(Flight flight)
{
    m_flights.append(std::move(flight));
    return int(m_flights.size() - 1);
}

QSizeF FlightChart::intrinsicSize(QTextDocument *doc, int, const QTextFormat &)
{
    const QPaintDevice *device = doc->documentLayout()->paintDevice();
    // Without a paint device 96 dpi is assumed, which makes the chart about 643 by 378 pixels.
    const qreal dpi = device ? device->logicalDpiX() : 96;
    return QSizeF(kWidth, kHeight) * dpi / kTenthsPerInch;
}

void FlightChart::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format)
{
    const int index = format.intProperty(kIndexProperty);
    if (index < 0 || index >= m_flights.size())
        return;
    painter->save();
    painter->translate(rect.topLeft());
    // Moving before scaling keeps the offset in the document's units; from here on draw() works in
    // tenths of a millimetre.
    painter->scale(rect.width() / kWidth, rect.height() / kHeight);
    painter->setRenderHint(QPainter::Antialiasing);
    draw(*painter, m_flights[index]);
    painter->restore();
}

void FlightChart::draw(QPainter &p, const Flight &flight) const
{
    const QList<FlightSample> &s = flight.log.samples();
    if (s.size() < 2)
        return;
    const FlightSample &last = s.last();
    caption(p, QRectF(0, 0, kWidth, 75), flight.title);

    const QString timeTitle = QStringLiteral("t in s");
    const Axis t = axisFor(0, last.zeit, 6);
    // Starting from 0 keeps the zero line within the axis; bottom goes lower only when a velocity
    // is negative.
    double top = 0, bottom = 0;
    for (const FlightSample &x : s) {
        top = std::max(top, x.geschwindigkeit);
        bottom = std::min(bottom, x.geschwindigkeit);
    }

    const qreal rowTop = 85;
    constexpr qreal kRowHeight = 330;
    caption(p, QRectF(0, rowTop, kColumn, 40), QStringLiteral("t-h-Diagramm: Höhe über der Zeit"));
    const Plot heightPlot(QRectF(kAxisRoom, rowTop + kCaptionRoom, kColumn - kAxisRoom - kRightRoom, kRowHeight), t,
                          axisFor(0, ::Flight::kStartHeight, 5));
    drawPhases(p, heightPlot, flight.log);
    drawGrid(p, heightPlot, timeTitle, QStringLiteral("h in m"));
    drawCurve(p, heightPlot, flight.log, height);

    caption(p, QRectF(kSecondColumn, rowTop, kColumn, 40), QStringLiteral("t-v-Diagramm: Geschwindigkeit über der Zeit"));
    const Plot velocityPlot(QRectF(kSecondColumn + kAxisRoom, rowTop + kCaptionRoom,
                                   kColumn - kAxisRoom - kRightRoom, kRowHeight),
                            t, axisFor(bottom, top, 5));
    drawPhases(p, velocityPlot, flight.log);
    drawGrid(p, velocityPlot, timeTitle, QStringLiteral("v in m/s"));
    drawCurve(p, velocityPlot, flight.log, velocity);
    drawTouchdown(p, velocityPlot, last, flight.landed);

    // The last part: from shortly before the velocity first falls below
    // the picture's top.
    double from = 0;
    // If no sample is that slow, from stays 0 and the picture shows the whole flight.
    for (const FlightSample &x : s) {
        if (x.geschwindigkeit < kLastPartTop) {
            from = x.zeit;
            break;
        }
    }
    // Starting 2 s early shows the curve coming in from the top. With from at 23.4 and an end at
    // 41.7, the step is 2 and the axis runs from 20 to 42.
    const Axis lastTime = axisFor(std::max(0.0, from - 2), last.zeit, 10);
    const qreal lowTop = 560;
    const Plot lastPlot(QRectF(kAxisRoom, lowTop + kCaptionRoom, kWidth - kAxisRoom - kRightRoom, 230), lastTime,
                        axisFor(std::min(0.0, bottom), kLastPartTop, 4));
    // The text quotes the rounded axes, not the raw limits: 22 s in that example, and 150 m/s
    // rather than 120 when no velocity is negative.
    caption(p, QRectF(0, lowTop, kWidth, 40),
            QStringLiteral("Vergrößert: die letzten %1\u00a0s bis %2\u00a0m/s")
                .arg(HelpNumbers::german(lastTime.hi - lastTime.lo), HelpNumbers::german(lastPlot.y().hi)));
    drawPhases(p, lastPlot, flight.log);
    drawGrid(p, lastPlot, timeTitle, QStringLiteral("v in m/s"));
    drawLimit(p, lastPlot);
    drawCurve(p, lastPlot, flight.log, velocity);
    drawTouchdown(p, lastPlot, last, flight.landed);

    qreal x = 0;
    const qreal y = kHeight - 35;
    legendItem(p, x, y, QStringLiteral("Triebwerk bremst"), [&](const QRectF &r) { p.fillRect(r, kEngineShade); });
    if (!phases(flight.log, chuteOut).isEmpty())
        legendItem(p, x, y, QStringLiteral("Fallschirm offen"), [&](const QRectF &r) { hatch(p, r); });
    legendItem(p, x, y, QStringLiteral("Landegrenze %1\u00a0m/s").arg(HelpNumbers::german(::Flight::kLandingLimit)),
               [&](const QRectF &r) {
                   p.setPen(kLimitPen);
                   p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
               });
    legendItem(p, x, y, flight.landed ? QStringLiteral("Landung") : QStringLiteral("Absturz"),
               [&](const QRectF &r) {
                   // All zeros on axes from -1 to 1 land in the middle of the legend's box, so the
                   // mark comes from the same code as in the diagrams.
                   const FlightSample end{0, 0, 0, 0, false, {}};
                   const Plot mark(r, {-1, 1, 1}, {-1, 1, 1});
                   drawTouchdown(p, mark, end, flight.landed);
               });
}
