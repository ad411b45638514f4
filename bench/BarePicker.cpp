// The least an X client can do per pointer move to show a magnifier and a caption as the
// floating window does: it grabs the pointer on one connection and reads the square around the
// pointer there (a 14 x 14 GetImage, waiting for its reply), then puts a 56 x 56 frame and a
// 60 x 20 face into its own small window on a second connection. No toolkit, no event loop but
// poll. bench/picking_cpu.sh measures it beside tintpost: what is left between the two is the
// toolkit's and ours.
//
//   BarePicker   (ends at a button press, or when it is killed)
#include <poll.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kSource = 14;
constexpr int kBlock = 4;
constexpr int kFrame = kSource * kBlock;

}  // namespace

int main() {
    xcb_connection_t* draw = xcb_connect(nullptr, nullptr);
    xcb_connection_t* grab = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(draw) || xcb_connection_has_error(grab)) {
        std::fprintf(stderr, "BarePicker: cannot open the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(draw)).data;
    const xcb_window_t window = xcb_generate_id(draw);
    const std::uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(draw, 24, window, screen->root, 0, 0, 80, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(draw, window);
    const xcb_gcontext_t gc = xcb_generate_id(draw);
    xcb_create_gc(draw, gc, window, 0, nullptr);
    xcb_flush(draw);

    xcb_grab_pointer_reply_t* grabbed = xcb_grab_pointer_reply(
        grab,
        xcb_grab_pointer(
            grab, 0, screen->root, XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS,
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool ok = grabbed && grabbed->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(grabbed);
    if (!ok) {
        std::fprintf(stderr, "BarePicker: the pointer is grabbed by another client\n");
        return 1;
    }

    std::vector<std::uint32_t> frame(std::size_t{kFrame} * kFrame);
    std::vector<std::uint32_t> face(std::size_t{60} * 20, 0xFFDDDDDDu);
    const int fd = xcb_get_file_descriptor(grab);
    for (;;) {
        xcb_generic_event_t* event;
        while (!(event = xcb_poll_for_event(grab))) {
            if (xcb_connection_has_error(grab)) return 0;
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, -1);
        }
        const int type = event->response_type & 0x7F;
        if (type == XCB_BUTTON_PRESS) {
            std::free(event);
            return 0;
        }
        if (type == XCB_MOTION_NOTIFY) {
            const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
            xcb_get_image_reply_t* image = xcb_get_image_reply(
                grab,
                xcb_get_image(grab, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                              static_cast<std::int16_t>(motion->root_x - kSource / 2),
                              static_cast<std::int16_t>(motion->root_y - kSource / 2), kSource,
                              kSource, ~0u),
                nullptr);
            if (image) {
                const auto* pixels =
                    reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
                for (int y = 0; y < kFrame; ++y) {
                    for (int x = 0; x < kFrame; ++x)
                        frame[y * kFrame + x] = pixels[(y / kBlock) * kSource + x / kBlock];
                }
                // The caption's face changes with the colour under the pointer.
                face[0] = pixels[(kSource / 2) * kSource + kSource / 2];
                std::free(image);
            }
            xcb_put_image(draw, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, kFrame, kFrame, 5, 5, 0, 24,
                          sizeof(std::uint32_t) * frame.size(),
                          reinterpret_cast<const std::uint8_t*>(frame.data()));
            xcb_put_image(draw, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, 60, 20, 5, 70, 0, 24,
                          sizeof(std::uint32_t) * face.size(),
                          reinterpret_cast<const std::uint8_t*>(face.data()));
            xcb_flush(draw);
        }
        std::free(event);
    }
}
