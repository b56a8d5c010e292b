#include "platform/paint/SpriteDamage.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A row of the picture, or none above and below it.
const QRgb *row(const QImage &picture, int y)
{
    return y < 0 || y >= picture.height() ? nullptr
                                          : reinterpret_cast<const QRgb *>(picture.constScanLine(y));
}

// A see-through pixel is the same wherever it is drawn, whatever colour
// it keeps under its zero alpha; outside the picture nothing is drawn.
QRgb drawn(const QRgb *row, int x)
{
    if (!row)
        return 0;
    return qAlpha(row[x]) == 0 ? 0 : row[x];
}

int floorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Changed runs closer than this many pixels on screen are repainted as
// one: a few unchanged pixels cost less than another rectangle.
constexpr int kGap = 8;

using Intervals = std::vector<std::pair<int, int>>; // [left, right], sorted

void addRun(Intervals &runs, int left, int right, int gap)
{
    if (!runs.empty() && left - runs.back().second <= gap)
        runs.back().second = std::max(runs.back().second, right);
    else
        runs.push_back({left, right});
}

// Consecutive rows repainted together over the union of their runs.
struct Band
{
    int top = 0, bottom = 0; // rows, inclusive
    Intervals runs;

    long long area() const
    {
        long long width = 0;
        for (const auto &[l, r] : runs)
            width += r - l + 1;
        return width * (bottom - top + 1);
    }
};

Band merged(const Band &a, const Band &b, bool oneRun, int gap)
{
    Intervals all = a.runs;
    all.insert(all.end(), b.runs.begin(), b.runs.end());
    std::sort(all.begin(), all.end());
    Band band{a.top, b.bottom, {}};
    for (const auto &[l, r] : all) {
        if (oneRun && !band.runs.empty())
            band.runs.back().second = std::max(band.runs.back().second, r);
        else
            addRun(band.runs, l, r, gap);
    }
    return band;
}

int rectCount(const std::vector<Band> &bands)
{
    int n = 0;
    for (const Band &b : bands)
        n += int(b.runs.size());
    return n;
}

// What merging a band with the next one adds in area per rectangle saved;
// none saved, and it is the last resort.
struct MergeCost
{
    bool saves = false;
    double cost = 0;
};

MergeCost mergeCost(const Band &a, const Band &b, int gap)
{
    const Band m = merged(a, b, false, gap);
    const int saved = int(a.runs.size() + b.runs.size() - m.runs.size());
    if (saved <= 0)
        return {};
    return {true, double(m.area() - a.area() - b.area()) / saved};
}

// Merges neighbouring bands, always the pair that adds the least area per
// rectangle saved, until the budget is kept and no merge is worth less
// than a rectangle. Only the pairs next to a merge are weighed again.
void fitBudget(std::vector<Band> &bands, int budget, int rectWorth, int gap)
{
    std::vector<MergeCost> costs;
    for (size_t i = 0; i + 1 < bands.size(); ++i)
        costs.push_back(mergeCost(bands[i], bands[i + 1], gap));
    int rects = rectCount(bands);
    while (bands.size() > 1) {
        size_t best = 0;
        bool found = false;
        for (size_t i = 0; i < costs.size(); ++i) {
            if (costs[i].saves && (!found || costs[i].cost < costs[best].cost)) {
                best = i;
                found = true;
            }
        }
        if (rects <= budget && (!found || costs[best].cost >= rectWorth))
            break;
        // Runs that never meet: the first pair becomes one run.
        const int before = int(bands[best].runs.size() + bands[best + 1].runs.size());
        bands[best] = merged(bands[best], bands[best + 1], !found, gap);
        rects -= before - int(bands[best].runs.size());
        bands.erase(bands.begin() + std::ptrdiff_t(best) + 1);
        costs.erase(costs.begin() + std::ptrdiff_t(best));
        if (best < costs.size())
            costs[best] = mergeCost(bands[best], bands[best + 1], gap);
        if (best > 0)
            costs[best - 1] = mergeCost(bands[best - 1], bands[best], gap);
    }
    if (rects > budget)
        bands.front() = merged(bands.front(), bands.front(), true, gap);
}

QRegion bothBoxes(const QImage &picture, int shift)
{
    const QSize box = (QSizeF(picture.size()) / picture.devicePixelRatio()).toSize();
    return QRegion(QRect(QPoint(0, 0), box)) + QRect(QPoint(0, -shift), box);
}

} // namespace

QRegion SpriteDamage::changed(const QImage &picture, int shift)
{
    const qreal ratio = picture.devicePixelRatio();
    const int scale = int(std::lround(ratio));
    if (picture.isNull() || picture.depth() != 32 || scale < 1 || ratio != scale)
        return bothBoxes(picture, shift);
    if (shift == 0)
        return {};
    // Moved clear of itself: nothing is shared to compare.
    if (std::abs(shift) * scale >= picture.height())
        return bothBoxes(picture, shift);
    // Device rows, relative to the new top: the old picture starts at -s.
    const int s = shift * scale;
    const int gap = std::max(1, kGap / scale);
    const int first = std::min(0, -s), last = std::max(picture.height(), picture.height() - s);
    // Changed runs per logical row; a device row adds to its logical one.
    const int firstRow = floorDiv(first, scale);
    std::vector<Intervals> rows(size_t(floorDiv(last - 1, scale) - firstRow + 1));
    for (int r = first; r < last; ++r) {
        Intervals &runs = rows[size_t(floorDiv(r, scale) - firstRow)];
        const QRgb *now = row(picture, r), *before = row(picture, r + s);
        const auto differs = [&](int x) { return drawn(now, x) != drawn(before, x); };
        for (int x = 0; x < picture.width(); ++x) {
            if (!differs(x))
                continue;
            int end = x;
            while (end + 1 < picture.width() && differs(end + 1))
                ++end;
            runs.push_back({x / scale, end / scale});
            x = end;
        }
        std::sort(runs.begin(), runs.end());
        Intervals tidy;
        for (const auto &[l, rr] : runs)
            addRun(tidy, l, rr, gap);
        runs.swap(tidy);
    }

    std::vector<Band> bands;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].empty())
            continue;
        const int row = firstRow + int(i);
        // Rows with the same runs make one band as they are.
        if (!bands.empty() && bands.back().bottom + 1 == row && bands.back().runs == rows[i])
            bands.back().bottom = row;
        else
            bands.push_back({row, row, rows[i]});
    }
    // The bands are in logical pixels, each of which is scale² on screen:
    // a finer screen spends more, smaller rectangles on the same move.
    fitBudget(bands, kMaxRects * scale, kRectWorth / (scale * scale), gap);
    std::vector<QRect> rects;
    for (const Band &b : bands)
        for (const auto &[l, r] : b.runs)
            rects.push_back(QRect(QPoint(l, b.top), QPoint(r, b.bottom)));
    QRegion region;
    for (const QRect &r : rects)
        region += r;
    return region;
}

QRegion SpriteDamage::moved(const QImage &picture, int from, int to)
{
    const int shift = to - from;
    if (m_picture != picture.cacheKey()) {
        m_picture = picture.cacheKey();
        m_recent = {};
        m_next = 0;
    }
    for (const Shift &known : m_recent) {
        if (known.used && known.shift == shift)
            return known.region.translated(0, to);
    }
    Shift &fresh = m_recent[size_t(m_next)];
    m_next = (m_next + 1) % int(m_recent.size());
    fresh = {true, shift, changed(picture, shift)};
    return fresh.region.translated(0, to);
}
