#include "platform/startup/DesktopPlatform.h"

namespace DesktopPlatform {

// The desktop is always there, with no variable naming it.
QString unrequested() { return QStringLiteral("windows"); }

} // namespace DesktopPlatform
