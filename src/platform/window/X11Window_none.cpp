#include "platform/window/X11Window.h"

#include <QByteArray>
#include <QColor>

// Off X11 nothing is known and nothing is asked.
namespace X11Window {

bool available() { return false; }
Look look(WId) { return {}; }
void requestSize(WId, const QSize &) {}
std::optional<QMargins> frameInAdvance(WId, int) { return std::nullopt; }
bool changesWindow(const QByteArray &, const void *, WId) { return false; }
void setBackground(WId, const QColor &) {}
bool destroyed(const QByteArray &, const void *, WId) { return false; }

} // namespace X11Window
