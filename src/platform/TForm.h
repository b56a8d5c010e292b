#pragma once

#include "platform/Anchors.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>

class OuterSizeHold;
class QScreen;
class ScaledWindow;
class TTimer;

// The main window base: a caption, a client area laid out for a design
// size, and anchored controls that follow the client area's edges.
class TForm : public QWidget
{
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    // Qt always paints through a back buffer; kept for the layout's sake.
    bool DoubleBuffered() const { return m_doubleBuffered; }
    void setDoubleBuffered(bool on) { m_doubleBuffered = on; }

    QSize DesignSize() const { return m_designSize; }
    void setDesignSize(const QSize &size) { m_designSize = size; }

    // Places a control at its stored rectangle and keeps it anchored.
    void place(QWidget *control, const QRect &stored, Anchors anchors = akLeftTop);

    // Outer size, frame and title bar included, as the player sees it:
    // the frame the desktop draws, never an invisible shadow around it.
    void setOuterSize(int width, int height);

    // The timer is poked whenever the window's geometry, frame or state
    // changes, and again while a requested size is not confirmed.
    void watchSize(TTimer *timer) { m_sizeWatch = timer; }

    // Shown scaled down, in a window of its own, while the screen cannot
    // hold the outer size; null at the design size.
    ScaledWindow *scaledWindow() const { return m_scaled; }

    void setVisible(bool visible) override;

signals:
    // Another program destroyed the window (or its scaled view): there is
    // nothing left to show the game in.
    void windowLost();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Anchored
    {
        QWidget *control;
        QRect stored;
        Anchors anchors;
    };
    void applyAnchors(const Anchored &a) const;
    void pokeSizeWatch();
    void checkFit();
    void screenChanged(QScreen *on);
    void followScreen(QScreen *on);
    void showScaled(qreal scale, QScreen *on);
    qreal fitScale(const QScreen *on) const;
    QScreen *shownOn() const;

    QVector<Anchored> m_anchored;
    QSize m_designSize{973, 795};
    bool m_doubleBuffered = false;
    bool m_shownBefore = false;
    TTimer *m_sizeWatch = nullptr;
    OuterSizeHold *m_hold;
    QSize m_outer;   // the outer size held, once asked for
    ScaledWindow *m_scaled = nullptr;
};
