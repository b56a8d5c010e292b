#include "platform/window/WindowCascade.h"

// The page shows one window, in its own canvas: nothing stands where it
// opens.
void WindowCascade::place(QWidget *)
{
}
