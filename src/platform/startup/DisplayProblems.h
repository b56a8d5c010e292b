#pragma once

#include <QString>

class QScreen;

// Why the game's window cannot be shown, or was lost, in one German line
// for the player (without the program's name). Empty: no problem found.
namespace DisplayProblems {

// Before the toolkit starts: what the environment already rules out.
QString beforeStart();

// The platform module the toolkit will try first ("xcb", "wayland", …).
QString expectedPlatform();

// The toolkit gave up while connecting: a missing platform module or an
// unreachable display.
QString startFailed();

// The connection to a display that answered at first is gone.
QString connectionBroke();

// The game's window was destroyed by another program.
QString windowDestroyed();

// The display accepted the connection and then did not answer within
// kAnswerMilliseconds. Only the display's own answer is timed, not the
// toolkit's start; the bound still leaves room for a display that starts on
// its first connection (weston's XWayland) on a loaded machine.
QString noAnswer();
constexpr int kAnswerMilliseconds = 15'000;

// A screen the window cannot be drawn on: too few colours, or a scale
// factor the layout breaks at.
QString unfitScreen(const QScreen *screen);
constexpr int kMinimumDepth = 16;
constexpr double kMinimumScale = 1.0;
constexpr double kMaximumScale = 4.0;

} // namespace DisplayProblems
