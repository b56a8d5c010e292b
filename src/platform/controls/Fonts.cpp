/*
 * Finds a family to stand in for Tahoma and works out how many extra strikes bold text in it
 * needs. Both font makers share one family name, looked up once and then kept. The strike count
 * comes from drawing a sample in the bold and the regular face and comparing their coverage, and
 * is remembered per family and pixel size.
 */
#include "platform/controls/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

QString resolveTahoma()
{
    static const char *const wineFonts[] = {
        "/usr/share/wine/fonts/tahoma.ttf",
        "/usr/share/wine/fonts/tahomabd.ttf",
    };
    QString family;
    for (const char *path : wineFonts) {
        if (!QFile::exists(QString::fromLatin1(path)))
            continue;
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // The first file that yields a family names it; the loop still goes on, so that the second
        // file is registered too.
        if (family.isEmpty() && !families.isEmpty())
            family = families.first();
    }
    if (!family.isEmpty())
        return family;
    const QStringList installed = QFontDatabase::families();
    for (const char *candidate : {"Tahoma", "Liberation Sans", "DejaVu Sans"}) {
        if (installed.contains(QString::fromLatin1(candidate)))
            return QString::fromLatin1(candidate);
    }
    return QFont().defaultFamily();
}

QFont makeFont(const QString &family, int pixelHeight, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Sum of the coverage of a sample text: how much ink the face puts down.
double ink(const QFont &font)
{
    static const QString sample = QStringLiteral("Start Reset Hilfe");
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(sample) + 4, metrics.height() + 4,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(2, 2 + metrics.ascent(), sample);
    }
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(line[x]);
    }
    return sum / 255.0;
}

// A real bold face at least this much heavier than the regular one needs no help.
constexpr double kBoldInkRatio = 1.25;
// Struck again by one pixel per this many pixels of height: 2 at 27 px, where a
// bold stem is about 2 px wider than a regular one.
constexpr double kPixelsPerExtraStrike = 14.0;

int measureEmboldening(const QFont &font)
{
    // With 100 for the regular face, a bold one of 125 or more gets 0. Otherwise 27 px gives 27 /
    // 14 = 1.93, rounded to 2; the lower bound keeps sizes under 7 px from rounding to 0.
    QFont regular = font;
    regular.setBold(false);
    if (ink(font) >= kBoldInkRatio * ink(regular))
        return 0;
    return std::max(1, static_cast<int>(std::lround(font.pixelSize() / kPixelsPerExtraStrike)));
}

} // namespace

namespace Fonts {

int emboldening(const QFont &font)
{
    // A font sized in points reports a pixel size of -1 and ends here.
    if (!font.bold() || font.pixelSize() <= 0)
        return 0;
    static QHash<QString, int> known;
    // The weight is not in the key, as only bold fonts get this far.
    const QString key = font.family() + QLatin1Char('/') + QString::number(font.pixelSize());
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    const int strikes = measureEmboldening(font);
    known.insert(key, strikes);
    return strikes;
}


QString tahomaFamily()
{
    // The first call has to come after the application object exists: the font database needs it.
    static const QString family = resolveTahoma();
    return family;
}

QFont tahoma(int pixelHeight, bool bold)
{
    return makeFont(tahomaFamily(), pixelHeight, bold);
}

QFont smallFonts(int pixelHeight, bool bold)
{
    return makeFont(tahomaFamily(), pixelHeight, bold);
}

} // namespace Fonts
