/*
 * Builds sans-serif fonts of a given pixel height and weight, all on one family that is looked up
 * once per process. The lookup loads font files from Wine's directory first, then tries families
 * already installed, and ends at Qt's default family.
 */
#include "platform/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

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
        // The first family found wins, but the loop goes on so that the second file is registered
        // too.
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

} // namespace

namespace Fonts {

QString tahomaFamily()
{
    // Resolved on the first call, which needs the QGuiApplication to exist already, as the font
    // database does.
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
