// Asks the window manager to maximise an X11 window or to restore it, as
// its title bar buttons do: a _NET_WM_STATE client message to the root.
//   wmstate WINDOW-ID maximize|restore

#include "XcbAtom.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    const bool maximize = argc == 3 && std::strcmp(argv[2], "maximize") == 0;
    if (argc != 3 || (!maximize && std::strcmp(argv[2], "restore") != 0)) {
        std::fputs("usage: wmstate WINDOW-ID maximize|restore\n", stderr);
        return 2;
    }
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("wmstate: no display\n", stderr);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    event.type = atom(c, "_NET_WM_STATE");
    event.data.data32[0] = maximize ? 1 : 0; // add, remove
    event.data.data32[1] = atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
    event.data.data32[2] = atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    event.data.data32[3] = 1; // from an application
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    // A round trip, so that the request is not lost when leaving.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}
