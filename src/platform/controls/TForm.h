#pragma once

#include "platform/controls/Anchors.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>

class TTimer;
class WindowSizeHold;

// The main window base: a caption, a client area laid out for a design
// size, and anchored controls that follow the client area's edges. Its
// outer size and its view on small screens are the size hold's.
class TForm : public QWidget
{
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    // Qt always paints through a back buffer.
    void setDoubleBuffered(bool) {}

    // The client size the anchors are measured against.
    void setDesignSize(const QSize &size) { m_designSize = size; }

    // Places a control at its stored rectangle and keeps it anchored.
    void place(QWidget *control, const QRect &stored, Anchors anchors = akLeftTop);

    // The timer is poked whenever the window's geometry, frame or state
    // changes, and again while a requested size is not confirmed; it ticks
    // at once when the frame is known before the window is first shown.
    void watchSize(TTimer *timer);

    void setVisible(bool visible) override;

signals:
    // Another program destroyed the window (or its scaled view): there is
    // nothing left to show the game in.
    void windowLost();

protected:
    WindowSizeHold &sizeHold() { return *m_sizeHold; }

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Anchored
    {
        QWidget *control;
        QRect stored;
        Anchors anchors;
    };
    void applyAnchors(const Anchored &a) const;
    void fillNativeBackground();

    QVector<Anchored> m_anchored;
    QSize m_designSize;
    // Before the widget itself goes: the scaled view gives it back.
    std::unique_ptr<WindowSizeHold> m_sizeHold;
};
