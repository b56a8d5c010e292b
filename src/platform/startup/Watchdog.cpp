/*
 * A second thread waits for the destructor's flag or the timeout, and on timeout ends the process.
 */
#include "platform/startup/Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog(int milliseconds, std::string message)
{
    m_thread = std::thread([this, milliseconds, message = std::move(message)] {
        std::unique_lock lock(m_mutex);
        // The predicate catches a flag set before the wait begins.
        if (m_done.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_finished; }))
            return;
        // The blocked step holds whatever it holds; nothing can be tidied.
        std::fputs(message.c_str(), stderr);
        std::fflush(stderr);
        // Skips destructors and exit handlers, which could block too.
        std::_Exit(1);
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_one();
    m_thread.join();
}
