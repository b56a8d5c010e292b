#include "platform/startup/DesktopPlatform.h"

#include <QtGlobal>

namespace DesktopPlatform {

// X11, or on a desktop that offers only Wayland, Wayland.
QString unrequested()
{
    return qEnvironmentVariable("DISPLAY").isEmpty() && !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty()
               ? QStringLiteral("wayland")
               : QStringLiteral("xcb");
}

} // namespace DesktopPlatform
