#pragma once

#include <QObject>
#include <QRegion>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class QWidget;

// Enlarges a top-level window from outside the program, as a desktop or a
// player dragging its border does: a thread of its own sends one size
// after another to the X server over a connection of its own, at a steady
// pace whatever the window's own thread is doing. For each request it
// measures how long until the window has painted what the request laid
// open (or has given that area up again by shrinking back).
class ResizeStorm : public QObject
{
public:
    // Between two enlargements: a few steps of a flight, as a border drag goes.
    static constexpr int kPauseMs = 400;

    explicit ResizeStorm(QWidget *window);
    ~ResizeStorm() override;

    // From the window's thread: starts and ends the storm.
    void start();
    void stop();

    // Reports requests, the answered ones and their times in ms (median
    // and largest) as "storm_*" lines.
    void report() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run();
    void answered();

    QWidget *m_window;
    unsigned m_windowId = 0; // the X window, read in the window's thread
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_latest{-1}; // the request sent last
    mutable std::mutex m_mutex;
    std::vector<long long> m_sentNs; // by request, under m_mutex
    std::vector<double> m_answerMs; // by request, -1 while unanswered
    int m_answering = -1;            // the request the window is answering
    QRegion m_unpainted;             // what it laid open, not painted yet
};
