#include "platform/window/ScaledWindow.h"

#include "platform/window/X11Window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPalette>
#include <QWindow>

#include <algorithm>
#include <cmath>

ScaledWindow::ScaledWindow(QWidget *content, qreal scale) : m_scale(scale)
{
    auto *scene = new QGraphicsScene(this);
    // The proxy clears it; the content given back must end the program
    // when closed, as before.
    m_quitOnClose = content->testAttribute(Qt::WA_QuitOnClose);
    // The proxy follows the content's place: a content that was a window
    // on the desktop would otherwise sit that far inside the view.
    m_proxy = scene->addWidget(content);
    m_proxy->setPos(0, 0);
    setScene(scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setTransform(QTransform::fromScale(scale, scale));
    setWindowTitle(content->windowTitle());
    setWindowIcon(content->windowIcon());
    connect(content, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    connect(content, &QWidget::windowIconChanged, this, &QWidget::setWindowIcon);
}

ScaledWindow::~ScaledWindow()
{
    // The content belongs to whoever gave it; the proxy would delete it.
    release();
}

qreal ScaledWindow::fitScale(const QSize &available, const QSize &outer)
{
    if (available.isEmpty() || outer.isEmpty())
        return 1.0;
    return std::min({1.0, qreal(available.width()) / outer.width(), qreal(available.height()) / outer.height()});
}

void ScaledWindow::setScale(qreal scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    setTransform(QTransform::fromScale(scale, scale));
    fitContent();
    emit changed();
}

QWidget *ScaledWindow::release()
{
    QWidget *content = m_proxy ? m_proxy->widget() : nullptr;
    if (content) {
        disconnect(content, nullptr, this, nullptr);
        m_proxy->setWidget(nullptr);
        content->setAttribute(Qt::WA_QuitOnClose, m_quitOnClose);
        content->hide();
    }
    return content;
}

void ScaledWindow::fitContent()
{
    QWidget *content = m_proxy->widget();
    if (!content)
        return;
    // Rounded up: the content covers the whole client area, no seam.
    const QSize logical(int(std::ceil(width() / m_scale)), int(std::ceil(height() / m_scale)));
    if (content->size() != logical)
        content->resize(logical);
    setSceneRect(QRectF(QPointF(0, 0), QSizeF(logical)));
}

bool ScaledWindow::event(QEvent *event)
{
    // An area the view gains shows the content's colour until it is painted.
    QWidget *content = m_proxy ? m_proxy->widget() : nullptr;
    if (event->type() == QEvent::WinIdChange && content && internalWinId())
        X11Window::setBackground(internalWinId(), content->palette().color(QPalette::Window));
    return QGraphicsView::event(event);
}

void ScaledWindow::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    fitContent();
    emit changed();
}

void ScaledWindow::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    // The keyboard goes to the content, as in its own window.
    m_proxy->setFocus();
    connect(windowHandle(), &QWindow::screenChanged, this, &ScaledWindow::changed, Qt::UniqueConnection);
    emit changed();
}

void ScaledWindow::closeEvent(QCloseEvent *event)
{
    // The content decides, as its own window would.
    QWidget *content = m_proxy->widget();
    if (content && !content->close()) {
        event->ignore();
        return;
    }
    QGraphicsView::closeEvent(event);
}

bool ScaledWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (X11Window::changesWindow(eventType, message, internalWinId()))
        emit changed();
    if (X11Window::destroyed(eventType, message, internalWinId()))
        emit lost();
    return QGraphicsView::nativeEvent(eventType, message, result);
}
