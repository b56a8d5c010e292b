#pragma once

#include <QString>

struct xcb_connection_t;

// One exchange with the display the toolkit is about to connect to: a
// connection and a round trip of our own, so that a watchdog can time the
// display's answer rather than the toolkit's start-up work, which on a slow
// machine or under valgrind takes seconds. The constructor returns once
// the display has answered, refused or cannot be reached (the toolkit
// then says why); the connection stays open until the object goes, so
// that a server that resets when its last client leaves is still there
// for the toolkit.
class DisplayAnswer
{
public:
    // platform: "xcb", "wayland…" or any other, which is not asked.
    explicit DisplayAnswer(const QString &platform);
    ~DisplayAnswer();

    DisplayAnswer(const DisplayAnswer &) = delete;
    DisplayAnswer &operator=(const DisplayAnswer &) = delete;

private:
    xcb_connection_t *m_x11 = nullptr;
    int m_socket = -1;
};
