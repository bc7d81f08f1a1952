/*
 * Talks to the X server and the window manager over one xcb connection to list windows from the
 * top down, report the active one and the screen's height, and bring a window forward. The
 * connection is made once, in the constructor, which does not report a failure; the public methods
 * test usable() first and return the DISPLAY error when it is false. Reads block until their reply
 * arrives. Activation is only a request to the window manager, so bringToFront() polls the active
 * window until the change shows or the patience runs out.
 */
#include "desktops/session/X11WindowSystem.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace quorvel::session {
namespace {

// How long the window manager gets to make a window the active one, and to
// answer the property change that tells the server's time.
constexpr auto kWindowManagerPatience = std::chrono::seconds(2);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

PlatformError noDisplay() {
    return PlatformError::withMessage("Can't reach the X display (DISPLAY is unset or refuses us), so the file "
                                      "manager's windows can't be seen.");
}

}  // namespace

// Owns the xcb connection and the EWMH atoms. The EWMH calls below read atoms that are filled in
// only when the constructor gets to its end, so callers check usable() before they use the other
// methods.
struct X11WindowSystem::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
    int screen = 0;

    Connection() {
        // xcb_connect returns an object even when it fails, so the error has to be asked for
        // separately and the destructor disconnects in either case. The call also writes the
        // preferred screen's number into screen.
        xcb = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(xcb)) return;
        xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(xcb, &ewmh);
        // Waits for the atoms and frees the cookies, so there is nothing to release here.
        ewmhReady = xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr) != 0;
    }
    ~Connection() {
        // The EWMH data exists only after a successful set-up, hence the test.
        if (ewmhReady) xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(xcb);
    }
    // An xcb connection error is permanent and nothing here reconnects, so once this turns false
    // it stays false for the object's life.
    bool usable() const { return ewmhReady && !xcb_connection_has_error(xcb); }

    // WM_CLASS: the instance and the class.
    std::pair<std::string, std::string> wmClass(xcb_window_t window) {
        // The length counts 4-byte units: 256 asks for at most 1024 bytes.
        auto cookie = xcb_get_property(xcb, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(xcb, cookie, nullptr);
        std::pair<std::string, std::string> value;
        if (reply != nullptr) {
            const char* data = static_cast<const char*>(xcb_get_property_value(reply));
            const std::string both(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            // "instance\0class\0".
            const std::size_t nul = both.find('\0');
            // For "thunar\0Thunar\0" nul is 6 and the next one is 13, so the class is the 13 - 6 -
            // 1 = 6 characters from position 7. Without a second nul the count becomes huge and
            // substr stops at the end of the text; without any, the whole text is the instance and
            // the class stays empty.
            value.first = both.substr(0, nul);
            if (nul != std::string::npos) value.second = both.substr(nul + 1, both.find('\0', nul + 1) - nul - 1);
            std::free(reply);
        }
        return value;
    }

    // Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME for a window without it. If neither
    // can be read, the title is empty and not an error.
    std::string title(xcb_window_t window) {
        xcb_ewmh_get_utf8_strings_reply_t name{};
        if (xcb_ewmh_get_wm_name_reply(&ewmh, xcb_ewmh_get_wm_name(&ewmh, window), &name, nullptr)) {
            // The text belongs to the reply and has no terminating null, so it is copied by its
            // length before the wipe frees it.
            std::string value(name.strings, name.strings_len);
            xcb_ewmh_get_utf8_strings_reply_wipe(&name);
            return value;
        }
        auto cookie = xcb_get_property(xcb, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(xcb, cookie, nullptr);
        std::string value;
        if (reply != nullptr) {
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return value;
    }

    // No value means that the query failed; XCB_NONE as a value means that it was answered and no
    // window is active.
    std::optional<xcb_window_t> active() {
        xcb_window_t window = XCB_NONE;
        if (!xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, screen), &window, nullptr)) {
            return std::nullopt;
        }
        return window;
    }

    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root; }

    // The server's time now: the time of a property change on a window of our
    // own, which is how a client learns it. Window managers refuse or delay
    // an activation whose time is older than the user's last action.
    xcb_timestamp_t serverTime() {
        const xcb_window_t probe = xcb_generate_id(xcb);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(xcb, XCB_COPY_FROM_PARENT, probe, root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        // Appending zero bytes leaves the property's content alone but still makes the server send
        // a PropertyNotify, which carries the time.
        xcb_change_property(xcb, XCB_PROP_MODE_APPEND, probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(xcb);
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        const auto deadline = std::chrono::steady_clock::now() + kWindowManagerPatience;
        // XCB_CURRENT_TIME is 0 and doubles as "no answer yet", so it is also what the caller gets
        // after a timeout or a lost connection. Events of other kinds that arrive meanwhile are
        // taken from the queue and dropped.
        while (time == XCB_CURRENT_TIME && std::chrono::steady_clock::now() < deadline &&
               !xcb_connection_has_error(xcb)) {
            xcb_generic_event_t* event = xcb_poll_for_event(xcb);
            if (event == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // The top bit marks an event sent by another client, so it is masked off before the
            // type is compared.
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (change->window == probe) time = change->time;
            }
            std::free(event);
        }
        xcb_destroy_window(xcb, probe);
        xcb_flush(xcb);
        return time;
    }

    // Returns 0 for a window that does not state its process.
    unsigned processId(xcb_window_t window) {
        std::uint32_t pid = 0;
        if (!xcb_ewmh_get_wm_pid_reply(&ewmh, xcb_ewmh_get_wm_pid(&ewmh, window), &pid, nullptr)) return 0;
        return pid;
    }

    // The window's place on the root, widened by the frame the window manager drew around it.
    ScreenRect rect(xcb_window_t window) {
        // Without a geometry the default rectangle is returned as it is; a missing origin or
        // missing frame extents only leave out their own part.
        ScreenRect place;
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, window), nullptr);
        if (geometry == nullptr) return place;
        place.width = geometry->width;
        place.height = geometry->height;
        std::free(geometry);
        xcb_translate_coordinates_reply_t* origin =
            xcb_translate_coordinates_reply(xcb, xcb_translate_coordinates(xcb, window, root(), 0, 0), nullptr);
        if (origin != nullptr) {
            place.x = origin->dst_x;
            place.y = origin->dst_y;
            std::free(origin);
        }
        // A client area of 800x600 at 105,130 with a frame of 5 left, 5 right, 30 top and 5 bottom
        // becomes 810x635 at 100,100.
        xcb_ewmh_get_extents_reply_t frame{};
        if (xcb_ewmh_get_frame_extents_reply(&ewmh, xcb_ewmh_get_frame_extents(&ewmh, window), &frame, nullptr)) {
            place.x -= static_cast<int>(frame.left);
            place.y -= static_cast<int>(frame.top);
            place.width += static_cast<int>(frame.left + frame.right);
            place.height += static_cast<int>(frame.top + frame.bottom);
        }
        return place;
    }
};

X11WindowSystem::X11WindowSystem() : connection_(std::make_unique<Connection>()) {}

// Defined here because unique_ptr needs the complete Connection to delete it.
X11WindowSystem::~X11WindowSystem() = default;

Expected<std::vector<X11Window>> X11WindowSystem::windowsTopFirst() {
    if (!connection_->usable()) return noDisplay();
    Connection& c = *connection_;
    xcb_ewmh_get_windows_reply_t list{};
    if (!xcb_ewmh_get_client_list_stacking_reply(&c.ewmh, xcb_ewmh_get_client_list_stacking(&c.ewmh, c.screen), &list,
                                                 nullptr)) {
        return PlatformError::withMessage("The window manager does not list its windows (_NET_CLIENT_LIST_STACKING).");
    }
    // The index is tested before it is decremented, so a list of 3 visits 2, 1, 0 and an empty
    // list visits nothing, although the index is unsigned.
    std::vector<X11Window> windows;
    // The list runs bottom to top.
    for (std::uint32_t i = list.windows_len; i-- > 0;) {
        const xcb_window_t id = list.windows[i];
        auto [instance, wmClass] = c.wmClass(id);
        // A window may close after the list was taken; its lookups then fail one by one and it
        // stays in the result with empty or zero fields.
        windows.push_back({id, std::move(wmClass), c.title(id), std::move(instance), c.processId(id), c.rect(id)});
    }
    xcb_ewmh_get_windows_reply_wipe(&list);
    return windows;
}

Expected<std::uint32_t> X11WindowSystem::activeWindow() {
    if (!connection_->usable()) return noDisplay();
    // A failed query and "no active window" both come back as 0 here.
    return static_cast<std::uint32_t>(connection_->active().value_or(XCB_NONE));
}

Expected<int> X11WindowSystem::screenHeight() {
    if (!connection_->usable()) return noDisplay();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_->xcb));
    // Moves on to the screen that xcb_connect chose; for screen 0 the loop does not run.
    for (int i = 0; i < connection_->screen && it.rem > 0; ++i) xcb_screen_next(&it);
    return static_cast<int>(it.data->height_in_pixels);
}

// Source indication 2 says that the request comes from a pager, on the
// user's behalf; a plain application's request (1) may be refused or only
// make the window urgent.
std::optional<PlatformError> X11WindowSystem::bringToFront(std::uint32_t window) {
    if (!connection_->usable()) return noDisplay();
    Connection& c = *connection_;
    // Read before the request, which names the currently active window, and used to return at once
    // when there is nothing to change.
    const xcb_window_t before = c.active().value_or(XCB_NONE);
    if (before == window) return std::nullopt;
    xcb_ewmh_request_change_active_window(&c.ewmh, c.screen, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                          c.serverTime(), before);
    // Requests are buffered, so this sends the activation before the waiting starts.
    xcb_flush(c.xcb);
    const auto deadline = std::chrono::steady_clock::now() + kWindowManagerPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (c.active() == window) return std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
    // The deadline may pass during the last sleep, so a change made in that time is still seen.
    if (c.active() == window) return std::nullopt;
    return PlatformError::withMessage("The window manager did not bring the window to the front.");
}

}  // namespace quorvel::session
