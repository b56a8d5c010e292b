#include "platform/window/WindowCascade.h"

// The window manager places new windows; two game windows do not end up on
// top of each other unless it wants them so.
void WindowCascade::place(QWidget *)
{
}
