#include "ResizeStorm.h"

#include "ProbeReport.h"

// Without an X server to send sizes to, the storm is calm: the ticking
// floor under Wine measures the pace alone, and says so.

ResizeStorm::ResizeStorm(QWidget *window) : m_window(window) {}

ResizeStorm::~ResizeStorm() = default;

void ResizeStorm::start() {}

void ResizeStorm::stop() {}

void ResizeStorm::report() const
{
    ProbeReport::put("storm_requests", 0);
}

bool ResizeStorm::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}

void ResizeStorm::run() {}

void ResizeStorm::answered() {}
