#include "platform/fonts/Fonts.h"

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
    if (!font.bold() || font.pixelSize() <= 0)
        return 0;
    static QHash<QString, int> known;
    const QString key = font.family() + QLatin1Char('/') + QString::number(font.pixelSize());
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    const int strikes = measureEmboldening(font);
    known.insert(key, strikes);
    return strikes;
}

QString firstInstalledFamily(const QStringList &candidates)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString &candidate : candidates) {
        if (installed.contains(candidate))
            return candidate;
    }
    return QFont().defaultFamily();
}

QString addFontFiles(const QStringList &files)
{
    QString family;
    for (const QString &file : files) {
        if (!QFile::exists(file))
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(file));
        if (family.isEmpty() && !families.isEmpty())
            family = families.first();
    }
    return family;
}

QString tahomaFamily()
{
    static const QString family = resolveTahomaFamily();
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
