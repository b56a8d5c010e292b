#include "platform/window/WindowCascade.h"

#include <QGuiApplication>
#include <QWidget>

#include <string>

#include <windows.h>

namespace {

// More steps than fit on any screen before the cascade starts over.
constexpr int kMostSteps = 64;
// Window class names are at most 256 characters.
constexpr int kClassNameSize = 257;

std::wstring className(HWND window)
{
    wchar_t name[kClassNameSize];
    const int length = GetClassNameW(window, name, kClassNameSize);
    return std::wstring(name, length > 0 ? length : 0);
}

struct Search
{
    HWND self;
    std::wstring windowClass;
    POINT at;
    bool taken = false;
};

BOOL CALLBACK findTaken(HWND window, LPARAM data)
{
    auto *search = reinterpret_cast<Search *>(data);
    if (window == search->self || !IsWindowVisible(window) || IsIconic(window)
        || className(window) != search->windowClass)
        return TRUE;
    RECT rect;
    if (GetWindowRect(window, &rect) && rect.left == search->at.x && rect.top == search->at.y) {
        search->taken = true;
        return FALSE;
    }
    return TRUE;
}

bool taken(HWND self, POINT at)
{
    Search search{self, className(self), at};
    EnumWindows(findTaken, reinterpret_cast<LPARAM>(&search));
    return search.taken;
}

// The desktop's own cascade step: a title bar and a frame.
int cascadeStep()
{
    return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
}

} // namespace

void WindowCascade::place(QWidget *window)
{
    // Off screen (the replay tool) there is no desktop window to move.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return;
    const HWND self = reinterpret_cast<HWND>(window->winId());
    RECT rect;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetWindowRect(self, &rect) || !GetMonitorInfoW(MonitorFromWindow(self, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT work = monitor.rcWork;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int step = cascadeStep();
    POINT at{rect.left, rect.top};
    for (int i = 0; i < kMostSteps && taken(self, at); ++i) {
        at.x += step;
        at.y += step;
        // Off the free area: on again at its top left corner.
        if (at.x + width > work.right || at.y + height > work.bottom)
            at = {work.left, work.top};
    }
    if (at.x != rect.left || at.y != rect.top)
        SetWindowPos(self, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
