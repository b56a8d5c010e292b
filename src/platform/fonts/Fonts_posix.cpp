#include "platform/fonts/Fonts.h"

namespace Fonts {

// fontconfig does not search Wine's font folder, so its files are loaded
// here; both, so that bold text finds the bold face.
QString resolveTahomaFamily()
{
    const QString family = addFontFiles({QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
                                         QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")});
    if (!family.isEmpty())
        return family;
    return firstInstalledFamily({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("DejaVu Sans")});
}

} // namespace Fonts
