#include "platform/controls/Fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace Fonts {

// fontconfig does not search Wine's font folder, so its files are loaded
// here; both, so that bold text finds the bold face.
QString resolveTahomaFamily()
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
        if (family.isEmpty() && !families.isEmpty())
            family = families.first();
    }
    if (!family.isEmpty())
        return family;
    return firstInstalledFamily({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("DejaVu Sans")});
}

} // namespace Fonts
