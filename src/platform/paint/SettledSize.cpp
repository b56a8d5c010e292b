/*
 * Calls the given function with a wanted size once requests have stayed at that size for
 * kSettleMs, or at once if nothing is held or the size is at hand.
 */
#include "platform/paint/SettledSize.h"

#include <utility>

SettledSize::SettledSize(std::function<void(const QSize &)> prepare, QObject *parent)
    : QObject(parent), m_prepare(std::move(prepare))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSettleMs);
    connect(&m_timer, &QTimer::timeout, this, &SettledSize::settled);
}

void SettledSize::want(const QSize &wanted, const QSize &held, bool atHand)
{
    if (wanted.isEmpty() || wanted == held) {
        m_timer.stop();
        m_settling = QSize();
        return;
    }
    if (held.isEmpty() || atHand) {
        m_timer.stop();
        m_settling = QSize();
        start(wanted);
        return;
    }
    // Each new size starts the wait again: only the last one of a run counts.
    if (wanted != m_settling || !m_timer.isActive()) {
        // Repeating the waiting size does not restart a running timer.
        m_settling = wanted;
        m_timer.start();
    }
}

void SettledSize::settled()
{
    // Cleared before the callback runs, which may itself call want.
    start(std::exchange(m_settling, QSize()));
}

void SettledSize::start(const QSize &size)
{
    ++m_prepared;
    m_prepare(size);
}
