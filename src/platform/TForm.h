#pragma once

#include "platform/Anchors.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>

class TTimer;

// The main window base: a caption, a client area laid out for a design
// size, and anchored controls that follow the client area's edges.
class TForm : public QWidget
{
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    // Qt always paints through a back buffer; kept for the layout's sake.
    bool DoubleBuffered() const { return m_doubleBuffered; }
    void setDoubleBuffered(bool on) { m_doubleBuffered = on; }

    QSize DesignSize() const { return m_designSize; }
    void setDesignSize(const QSize &size) { m_designSize = size; }

    // Places a control at its stored rectangle and keeps it anchored.
    void place(QWidget *control, const QRect &stored, Anchors anchors = akLeftTop);

    // Outer size, frame and title bar included.
    void setOuterSize(int width, int height);

    // The timer is poked whenever the window's size or state changes.
    void watchSize(TTimer *timer) { m_sizeWatch = timer; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Anchored
    {
        QWidget *control;
        QRect stored;
        Anchors anchors;
    };
    void applyAnchors(const Anchored &a) const;
    void pokeSizeWatch();

    QVector<Anchored> m_anchored;
    QSize m_designSize{973, 795};
    bool m_doubleBuffered = false;
    TTimer *m_sizeWatch = nullptr;
};
