#include "platform/system/Launcher.h"

#include <QDesktopServices>

namespace Launcher {

// The desktop opens the document itself: no process of ours to watch.
bool open(const QUrl &url, qint64 *pid)
{
    *pid = 0;
    return QDesktopServices::openUrl(url);
}

bool running(qint64) { return false; }

} // namespace Launcher
