#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// A timer with the semantics the handlers rely on: setting Enabled to the
// value it already has changes nothing, enabling starts a full interval,
// a disabled timer never ticks, and late ticks are not made up.
class TTimer : public QObject
{
    Q_OBJECT
public:
    TTimer(QObject *owner, int intervalMs, bool enabled);

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Milliseconds to the next tick, -1 when none is due.
    int remainingTime() const { return m_timer.remainingTime(); }

    // Delivers one tick now, as the message loop would; does nothing while
    // disabled. Tools and tests drive flights through this.
    void tick();

    // An on-demand timer ticks only one interval after poke(), not
    // periodically: for work that is needed only after some change, so an
    // idle program is never woken.
    void setOnDemand(bool onDemand);
    void poke();

    void setOnTimer(std::function<void(QObject *)> handler) { m_onTimer = std::move(handler); }

private:
    std::function<void(QObject *)> m_onTimer;
    QTimer m_timer;
    bool m_enabled = false;
    bool m_onDemand = false;
};
