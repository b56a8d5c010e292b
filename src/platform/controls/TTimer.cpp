#include "platform/controls/TTimer.h"

TTimer::TTimer(QObject *owner, int intervalMs, bool enabled) : QObject(owner)
{
    // A precise timer keeps wall-clock pace: a coarse one drifts by several
    // per cent, and Qt's precise timers skip rather than catch up late ticks.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TTimer::tick);
    setEnabled(enabled);
}

void TTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled && !m_onDemand)
        m_timer.start();
    else
        m_timer.stop();
}

void TTimer::setOnDemand(bool onDemand)
{
    m_onDemand = onDemand;
    m_timer.setSingleShot(onDemand);
    if (onDemand)
        m_timer.stop();
    else if (m_enabled)
        m_timer.start();
}

void TTimer::poke()
{
    if (m_onDemand && m_enabled && !m_timer.isActive())
        m_timer.start();
}

void TTimer::tick()
{
    if (m_enabled && m_onTimer)
        m_onTimer(this);
}
