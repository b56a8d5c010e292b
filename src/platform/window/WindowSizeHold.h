#pragma once

#include <QMargins>
#include <QObject>
#include <QSize>
#include <QTimer>

#include <optional>

class QByteArray;
class QEvent;
class QScreen;
class QWidget;
class ScaledWindow;

// Keeps a top-level window at an outer size, frame and title bar included,
// as the player sees it: the frame the desktop draws, never an invisible
// shadow around it.
//
// On X11 the size is compared with what the server has, not with what Qt
// last asked for, and asked for directly: a request the window manager
// dropped (some do during their own move or resize) would otherwise leave
// Qt believing a size the window does not have. A size not granted is
// asked for again, with growing pauses.
//
// While the screen's free area cannot hold the outer size, the window is
// shown uniformly scaled down in a view of its own (ScaledWindow), and in
// its own window again once the screen, its mode or its panels leave room.
class WindowSizeHold : public QObject
{
    Q_OBJECT
public:
    explicit WindowSizeHold(QWidget *window);
    ~WindowSizeHold() override;

    // The frame counted where the desktop's cannot be told: the one the
    // layout was made for.
    void setDesignFrame(const QMargins &frame) { m_designFrame = frame; }

    // The outer size, one edge at a time; held as soon as both are known.
    // Setting the size the window already has changes nothing.
    void setOuterHeight(int height);
    void setOuterWidth(int width);

    // The window's own hooks call these: setVisible in place of
    // QWidget::setVisible, the others after the window's own handling.
    void setVisible(bool visible);
    void geometryChanged();
    void shown();
    void nativeEvent(const QByteArray &eventType, void *message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The size may need holding again: the window's geometry, frame, state
    // or screen changed, or a size asked for is still not granted.
    void checkDue();
    // The frame is known before the window is first mapped: hold it now.
    void frameKnown();
    // Another program destroyed the window (or its scaled view).
    void windowLost();

private:
    void setOuterSize(const QSize &outer);
    void hold(QWidget *window, const QSize &outer);
    void holdX11(QWidget *window, const QSize &outer);
    void forgetRequests();
    void askFrameAhead(QWidget *window);
    QMargins frameOf(const QWidget *window) const;
    qreal fitScale(const QScreen *on) const;
    bool placeKnown();
    QScreen *shownOn() const;
    void checkFit();
    void showScaled(qreal scale, QScreen *on);
    void screenChanged(QScreen *on);
    void followScreen(QScreen *on);

    QWidget *m_window;
    QMargins m_designFrame;
    // The frame the window manager told before the first map, in device
    // pixels; it may tell it nowhere else (fluxbox).
    std::optional<QMargins> m_frameAhead;
    // The frame last seen drawn around the window, in device pixels.
    std::optional<QMargins> m_drawnFrame;
    QSize m_outer; // the outer size held, once asked for
    bool m_shownBefore = false;
    ScaledWindow *m_scaled = nullptr;
    // A size asked for and not yet granted.
    QTimer m_unconfirmed;
    int m_retryDelay = 0;
    bool m_retryDue = false;
    QSize m_refused; // the size the last request was made from
};
