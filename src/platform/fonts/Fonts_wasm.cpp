#include "platform/fonts/Fonts.h"

namespace Fonts {

// A page sees none of the computer's fonts: the program carries Wine's
// metric-compatible Tahoma in its resources (src/platform/CMakeLists.txt),
// both faces, so that bold text finds the bold face.
QString resolveTahomaFamily()
{
    const QString family = addFontFiles({QStringLiteral(":/tahoma/tahoma.ttf"),
                                         QStringLiteral(":/tahoma/tahomabd.ttf")});
    return family.isEmpty() ? QFont().defaultFamily() : family;
}

} // namespace Fonts
