#pragma once

#include <QString>

// The platform module the toolkit picks on this system when the user asks
// for none (one source file per kind of system).
namespace DesktopPlatform {

QString unrequested();

} // namespace DesktopPlatform
