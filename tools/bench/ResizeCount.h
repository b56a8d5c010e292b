#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the sizes a window is given while it is watched: how much of a
// storm sent from outside really reached it (a compositor may merge
// sizes that come faster than the window answers).
class ResizeCount : public QObject
{
public:
    void watch(QWidget *window) { window->installEventFilter(this); }
    int count() const { return m_count; }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};
