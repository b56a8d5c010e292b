#pragma once

#include <QPixmap>
#include <QWidget>

// A control that draws itself into an off-screen picture of its own size
// whenever something it shows changes, and copies that picture to the
// screen in one step when painted.
class TBufferedControl : public QWidget
{
    Q_OBJECT
public:
    // Number of off-screen redraws so far.
    int redrawCount() const { return m_redraws; }

protected:
    using QWidget::QWidget;

    // The picture no longer fits the widget: its size, pixel ratio or font
    // changed.
    virtual void pictureOutdated() = 0;
    // Runs before the picture is copied to the screen; a control that puts
    // off its first drawing draws here.
    virtual void preparePicture() {}

    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // Sets a property; true when that changed it.
    template<typename T>
    static bool assign(T &field, const T &value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }

    QPixmap m_picture;
    int m_redraws = 0;
};
