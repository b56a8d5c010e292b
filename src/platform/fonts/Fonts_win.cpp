#include "platform/fonts/Fonts.h"

namespace Fonts {

// Tahoma comes with every Windows; a system stripped of it gets the
// nearest face it does have, in order of likeness: Segoe UI (the
// desktop's own face since Vista), Arial (near Tahoma's widths), then
// Microsoft Sans Serif. The pixel height stays the one asked for.
QString resolveTahomaFamily()
{
    return firstInstalledFamily({QStringLiteral("Tahoma"), QStringLiteral("Segoe UI"), QStringLiteral("Arial"),
                                 QStringLiteral("Microsoft Sans Serif")});
}

} // namespace Fonts
