#pragma once

class QWidget;

// Where a second game window opens: a step down and to the right of one
// already standing where this one would open, as the desktop cascades
// its windows, instead of exactly over it. Qt opens every window without
// a position of its own in the middle of the screen.
class WindowCascade
{
public:
    // Moves the top-level WINDOW, not shown yet, off every window of its
    // kind (of this or another process) that stands where it would open.
    // Where the window manager places new windows itself, nothing is done.
    static void place(QWidget *window);
};
