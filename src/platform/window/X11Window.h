#pragma once

#include <QMargins>
#include <QSize>
#include <QWidget>

#include <optional>

class QByteArray;

// What the X server and the window manager say about a top-level window,
// asked directly: Qt believes a size it has requested before the window
// manager confirms it, and counts an invisible shadow as frame where no
// frame extents are published. All sizes are device pixels. Off X11 every
// function answers "nothing known" and does nothing.
namespace X11Window {

bool available();

// The frame the window manager draws around WINDOW: its published frame
// extents, or where it publishes none, the offsets inside the frame window
// it put the window in. Empty when the frame window may hold an invisible
// shadow, so that the drawn frame cannot be told.
std::optional<QMargins> drawnFrame(WId window);

// The frame extents the window manager has published for WINDOW.
std::optional<QMargins> publishedFrame(WId window);

// The size the X server has for WINDOW now.
QSize confirmedSize(WId window);

// Asks for a new size of WINDOW, keeping its position.
void requestSize(WId window, const QSize &size);

// Asks the window manager, before WINDOW is mapped, to publish the frame
// it will draw; waits up to TIMEOUTMS for it. False when it does not.
bool requestFrameExtents(WId window, int timeoutMs);

// Whether a native event changes WINDOW's geometry, frame or state.
bool changesWindow(const QByteArray &eventType, const void *message, WId window);

} // namespace X11Window
