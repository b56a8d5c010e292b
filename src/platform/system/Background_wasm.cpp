#include "platform/system/Background.h"

#include <QCoreApplication>
#include <QTimer>

// The browser build of the toolkit has no threads (a threaded one needs the
// page served with cross-origin isolation), so the work waits for a quiet
// moment of the one thread.
namespace Background {

void run(std::function<void()> task)
{
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(task));
}

} // namespace Background
