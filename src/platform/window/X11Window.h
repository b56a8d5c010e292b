#pragma once

#include <QMargins>
#include <QSize>
#include <QWidget>

#include <optional>

class QByteArray;
class QColor;

// What the X server and the window manager say about a top-level window,
// asked directly: Qt believes a size it has requested before the window
// manager confirms it, and counts an invisible shadow as frame where no
// frame extents are published. All sizes are device pixels. Off X11 every
// function answers "nothing known" and does nothing.
namespace X11Window {

bool available();

// One look at WINDOW: what the X server and the window manager say of it,
// asked together and answered together, so that a look waits for the
// server once per round of questions that depend on each other's answers
// (usually two) rather than once per question.
struct Look
{
    // The frame the window manager draws around the window: its published
    // frame extents, or where it publishes none, the offsets inside the
    // frame window it put the window in, less a shadow of known width.
    // Empty when the frame window may hold an invisible shadow, so that the
    // drawn frame cannot be told. No frame at all while no window manager
    // runs on the window's screen.
    std::optional<QMargins> drawnFrame;
    // The frame extents the running window manager has published.
    std::optional<QMargins> publishedFrame;
    // No window manager runs on the window's screen, so that nobody will
    // draw a frame around it.
    bool frameless = false;
    // The size the X server has for the window.
    QSize confirmedSize;
    // A mouse button is held down on the window's screen: while the window
    // manager moves or resizes a window by the pointer, it answers a request
    // for a new size by its own rules for the drag (mutter moves the window).
    bool pointerHeld = false;
};

Look look(WId window);

// Asks for a new size of WINDOW, keeping its position.
void requestSize(WId window, const QSize &size);

// Asks the window manager, before WINDOW is mapped, for the frame it will
// draw; waits up to TIMEOUTMS for the answer. Nothing when none comes.
std::optional<QMargins> frameInAdvance(WId window, int timeoutMs);

// Whether a native event changes WINDOW's geometry, frame or state.
bool changesWindow(const QByteArray &eventType, const void *message, WId window);

// Lets the X server fill WINDOW's newly exposed areas with COLOUR at
// once: an enlarged window shows it rather than what lay beneath (the
// desktop, another window, a compositor's black) until the program has
// painted at the new size. Left to the server's default on a visual
// without colour masks.
void setBackground(WId window, const QColor &colour);

// Whether a native event tells that WINDOW has been destroyed.
bool destroyed(const QByteArray &eventType, const void *message, WId window);

} // namespace X11Window
