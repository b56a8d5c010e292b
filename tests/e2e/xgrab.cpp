// Writes what the screen shows in a rectangle of the root window as a
// binary PPM to stdout: under a compositor, what the player sees there. One
// request for just that rectangle, so that a picture is taken in a few
// milliseconds, while a window is being resized.
//   xgrab X Y WIDTH HEIGHT

#include <xcb/xcb.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int fail(const char *message)
{
    std::fprintf(stderr, "xgrab: %s\n", message);
    return 1;
}

// The 8-bit value of the channel MASK selects in PIXEL.
unsigned channel(uint32_t pixel, uint32_t mask)
{
    const int shift = std::countr_zero(mask);
    const uint32_t top = mask >> shift;
    return top ? ((pixel & mask) >> shift) * 255 / top : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        return fail("usage: xgrab X Y WIDTH HEIGHT");
    const int x = std::stoi(argv[1]), y = std::stoi(argv[2]);
    const int width = std::stoi(argv[3]), height = std::stoi(argv[4]);
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return fail("no display");
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_visualtype_t *visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual)
                visual = v.data;
        }
    }
    if (!visual || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > screen->width_in_pixels
        || y + height > screen->height_in_pixels)
        return fail("the rectangle is not on the screen");
    xcb_generic_error_t *error = nullptr;
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(x), int16_t(y), uint16_t(width),
                         uint16_t(height), ~0u),
        &error);
    if (!image) {
        std::free(error);
        return fail("the server gave no picture");
    }
    const int length = xcb_get_image_data_length(image);
    if (length != width * height * 4) {
        std::free(image);
        return fail("the screen has no 32-bit pixels");
    }
    const auto *pixels = reinterpret_cast<const uint32_t *>(xcb_get_image_data(image));
    std::vector<unsigned char> rgb;
    rgb.reserve(size_t(width) * height * 3);
    for (int i = 0; i < width * height; ++i) {
        rgb.push_back(static_cast<unsigned char>(channel(pixels[i], visual->red_mask)));
        rgb.push_back(static_cast<unsigned char>(channel(pixels[i], visual->green_mask)));
        rgb.push_back(static_cast<unsigned char>(channel(pixels[i], visual->blue_mask)));
    }
    std::printf("P6\n%d %d\n255\n", width, height);
    std::fwrite(rgb.data(), 1, rgb.size(), stdout);
    std::free(image);
    xcb_disconnect(c);
    return 0;
}
