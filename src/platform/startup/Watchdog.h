#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Ends the program with one line on stderr when a step that should take a
// moment blocks for longer: while armed, a thread of its own waits for the
// step to finish (the destructor) or the time to run out.
class Watchdog
{
public:
    Watchdog(int milliseconds, std::string message);
    ~Watchdog();

    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};
