/*
 * Hands tasks to Qt's global pool, which queues them while its workers are busy.
 */
#include "platform/system/Background.h"

#include <QThreadPool>

namespace Background {

void run(std::function<void()> task)
{
    QThreadPool::globalInstance()->start(std::move(task));
}

} // namespace Background
