#pragma once

#include <QGraphicsView>
#include <QSize>

class QGraphicsProxyWidget;
class QWidget;

// The top-level window that shows a window's whole content uniformly
// scaled down, for a screen too small to hold it at its own size. The
// content stays one widget tree; the view scales its painting (text and
// lines drawn at the new size, pictures smoothly) and maps the mouse
// back, so every control works where it is seen.
class ScaledWindow : public QGraphicsView
{
    Q_OBJECT
public:
    // Takes CONTENT, a parentless widget, into the view at SCALE.
    ScaledWindow(QWidget *content, qreal scale);
    ~ScaledWindow() override;

    // The factor that makes a window of outer size OUTER fit into a screen
    // area AVAILABLE: 1 when it fits as it is, never more.
    static qreal fitScale(const QSize &available, const QSize &outer);

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    // Gives the content back as a parentless widget, not shown.
    QWidget *release();

signals:
    // The window's geometry, frame, state or screen changed.
    void changed();
    // Another program destroyed the window.
    void lost();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void fitContent();

    QGraphicsProxyWidget *m_proxy = nullptr;
    qreal m_scale = 1.0;
    bool m_quitOnClose = true;
};
