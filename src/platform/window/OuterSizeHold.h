#pragma once

#include <QMargins>
#include <QObject>
#include <QSize>
#include <QTimer>

class QWidget;

// Keeps a top-level window at an outer size, frame and title bar included,
// as the player sees it. On X11 the size is compared with what the server
// has, not with what Qt last asked for, and asked for directly: a request
// the window manager dropped (some do during their own move or resize)
// would otherwise leave Qt believing a size the window does not have. A
// size not granted is asked for again, with growing pauses.
class OuterSizeHold : public QObject
{
    Q_OBJECT
public:
    explicit OuterSizeHold(QWidget *window);

    // The frame counted where the desktop's cannot be told: the one the
    // layout was made for.
    static constexpr QMargins kDesignFrame{8, 30, 8, 8};

    // The frame the desktop draws around the top-level WINDOW.
    static QMargins frameOf(const QWidget *window);

    // Brings the window to the outer size OUTER, or asks the desktop for it.
    void hold(const QSize &outer);

signals:
    // A size asked for is still not granted: time to hold again.
    void retryDue();

private:
    void holdX11(const QSize &outer);

    QWidget *m_window;
    QTimer m_unconfirmed;
    int m_retryDelay = 0;
    bool m_retryDue = false;
    QSize m_refused; // the size the last request was made from
};
