#include "platform/startup/DisplayAnswer.h"

#include <QByteArray>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// The Wayland socket the toolkit would connect to, or empty when it is
// handed over ready (WAYLAND_SOCKET) or cannot be named.
QByteArray waylandSocketPath()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return QByteArray();
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = "wayland-0";
    if (name.startsWith('/'))
        return name;
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    return folder.isEmpty() ? QByteArray() : folder + '/' + name;
}

// Asks the compositor for a sync callback (wl_display.sync, the first
// request every client may send) and waits for its first bytes.
int askWayland()
{
    const QByteArray path = waylandSocketPath();
    sockaddr_un address{};
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd == -1)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // Object 1 (the display), request 0 (sync) of 12 bytes, new object 2.
    constexpr std::uint32_t kDisplay = 1, kSync = 0, kSize = 12, kCallback = 2;
    const std::uint32_t request[] = {kDisplay, (kSize << 16) | kSync, kCallback};
    if (::send(fd, request, sizeof request, MSG_NOSIGNAL) == ssize_t(sizeof request)) {
        char answer[64];
        ssize_t got;
        do
            got = ::read(fd, answer, sizeof answer);
        while (got == -1 && errno == EINTR);
    }
    return fd;
}

} // namespace

DisplayAnswer::DisplayAnswer(const QString &platform)
{
    if (platform == QLatin1String("xcb")) {
        m_x11 = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(m_x11))
            std::free(xcb_get_input_focus_reply(m_x11, xcb_get_input_focus(m_x11), nullptr));
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        m_socket = askWayland();
    }
}

DisplayAnswer::~DisplayAnswer()
{
    if (m_x11)
        xcb_disconnect(m_x11);
    if (m_socket != -1)
        ::close(m_socket);
}
