// Prints every top-level window's sizes as the X server gives them, one
// line each, in the server's own order: "create ID W H", "configure ID W H",
// "map ID", "unmap ID", "destroy ID". Runs until terminated.
// Given a WINDOW, the same for that one window, wherever a window manager
// has put it (a window inside a frame is no top-level window of the root).
//   xwatch [WINDOW]

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("xwatch: no display\n", stderr);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t watched = argc > 1 ? xcb_window_t(std::strtoul(argv[1], nullptr, 0)) : root;
    const uint32_t mask = watched == root ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (xcb_generic_error_t *error =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, watched, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        std::fprintf(stderr, "xwatch: no window %#x\n", watched);
        return 1;
    }
    std::printf("watching %#x\n", watched);
    std::fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
            std::printf("create %#x %d %d\n", e->window, e->width, e->height);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *e = reinterpret_cast<xcb_configure_notify_event_t *>(event);
            std::printf("configure %#x %d %d\n", e->window, e->width, e->height);
            break;
        }
        case XCB_MAP_NOTIFY:
            std::printf("map %#x\n", reinterpret_cast<xcb_map_notify_event_t *>(event)->window);
            break;
        case XCB_UNMAP_NOTIFY:
            std::printf("unmap %#x\n", reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window);
            break;
        case XCB_DESTROY_NOTIFY:
            std::printf("destroy %#x\n", reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
            break;
        default:
            break;
        }
        std::fflush(stdout);
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
