/*
 * Sends sizes to the X server from a thread of its own and times the window's answers in the
 * window's thread. The sender notes the time of a request under the mutex and then publishes its
 * index in m_latest; the event filter takes up that index on a resize and tracks the area still to
 * paint, and answered() stores the time once nothing is left.
 */
#include "ResizeStorm.h"

#include "ProbeReport.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace {

// The sizes the window is dragged to in turn (those of the desktop tests).
constexpr int kSizes[][2] = {{1100, 900}, {1250, 950}, {1400, 1000}, {1150, 980}, {1300, 1050}, {1200, 920}};

} // namespace

ResizeStorm::ResizeStorm(QWidget *window) : m_window(window) {}

ResizeStorm::~ResizeStorm()
{
    stop();
}

void ResizeStorm::start()
{
    // On the application, because child widgets paint parts of the opened area too, and a filter
    // on the window alone would not see their paint events.
    QCoreApplication::instance()->installEventFilter(this);
    m_windowId = unsigned(m_window->winId());
    m_thread = std::thread([this] { run(); });
}

void ResizeStorm::stop()
{
    // The sender looks at the flag after its sleep, so the join can take up to one pause of 400
    // ms.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    QCoreApplication::instance()->removeEventFilter(this);
}

void ResizeStorm::run()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const auto window = xcb_window_t(m_windowId);
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; !m_stop; ++i) {
        // Due times count from the beginning, so a late request does not delay the next: number 3
        // is due at 1200 ms.
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(i * kPauseMs));
        if (m_stop)
            break;
        const auto &size = kSizes[size_t(i) % std::size(kSizes)];
        const uint32_t values[] = {uint32_t(size[0]), uint32_t(size[1])};
        {
            // Entered before m_latest names the request, so that an index read there has its
            // entries.
            std::lock_guard lock(m_mutex);
            m_sentNs.push_back(ProbeReport::nowNs());
            m_answerMs.push_back(-1);
        }
        m_latest = i;
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(c);
    }
    xcb_disconnect(c);
}

bool ResizeStorm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        const QRegion now(QRect(QPoint(), resize->size()));
        // A size that comes after a request answers the latest one sent;
        // one shrunk back has nothing left to paint of it.
        m_answering = std::max(m_answering, m_latest.load());
        // From 1150 × 980 to 1300 × 1050 opens a strip 150 wide and one 70 high; from 1400 × 1000
        // to 1150 × 980 opens nothing.
        m_unpainted = (m_unpainted + (now - QRect(QPoint(), resize->oldSize()))) & now;
        if (m_unpainted.isEmpty())
            QTimer::singleShot(0, this, &ResizeStorm::answered);
    } else if (event->type() == QEvent::Paint && watched->isWidgetType() && m_answering >= 0
               && !m_unpainted.isEmpty()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() == m_window) {
            m_unpainted -= static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(m_window, QPoint()));
            // Painted and sent within the same pass; a zero timer runs after it.
            if (m_unpainted.isEmpty())
                QTimer::singleShot(0, this, &ResizeStorm::answered);
        }
    }
    return false;
}

void ResizeStorm::answered()
{
    if (m_answering < 0 || !m_unpainted.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    if (size_t(m_answering) < m_sentNs.size() && m_answerMs[size_t(m_answering)] < 0)
        m_answerMs[size_t(m_answering)] = (ProbeReport::nowNs() - m_sentNs[size_t(m_answering)]) / 1e6;
}

void ResizeStorm::report() const
{
    std::lock_guard lock(m_mutex);
    std::vector<double> times;
    std::copy_if(m_answerMs.begin(), m_answerMs.end(), std::back_inserter(times), [](double ms) { return ms >= 0; });
    std::sort(times.begin(), times.end());
    ProbeReport::put("storm_requests", double(m_sentNs.size()));
    ProbeReport::put("storm_answered", double(times.size()));
    ProbeReport::put("storm_paint_median_ms", times.empty() ? 0 : times[times.size() / 2]);
    ProbeReport::put("storm_paint_max_ms", times.empty() ? 0 : times.back());
}
