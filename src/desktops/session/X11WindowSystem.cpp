#include "desktops/session/X11WindowSystem.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

namespace quorvel::session {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(5);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

PlatformError noDisplay() {
    return PlatformError::withMessage("Can't reach the X display (DISPLAY is unset or refuses us), so Thunar's "
                                      "windows can't be seen.");
}

// Key symbols of the combinations we type.
const std::map<std::string, xcb_keysym_t>& keysyms() {
    static const std::map<std::string, xcb_keysym_t> table{
        {"alt", 0xffe9}, {"ctrl", 0xffe3}, {"shift", 0xffe1}, {"Up", 0xff52},
        {"Down", 0xff54}, {"Left", 0xff51}, {"Right", 0xff53}, {"r", 0x72},
    };
    return table;
}

}  // namespace

struct X11WindowSystem::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
    int screen = 0;

    Connection() {
        xcb = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(xcb)) return;
        xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(xcb, &ewmh);
        ewmhReady = xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr) != 0;
    }
    ~Connection() {
        if (ewmhReady) xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(xcb);
    }
    bool usable() const { return ewmhReady && !xcb_connection_has_error(xcb); }

    // WM_CLASS: the instance and the class.
    std::pair<std::string, std::string> wmClass(xcb_window_t window) {
        auto cookie = xcb_get_property(xcb, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(xcb, cookie, nullptr);
        std::pair<std::string, std::string> value;
        if (reply != nullptr) {
            const char* data = static_cast<const char*>(xcb_get_property_value(reply));
            const std::string both(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            // "instance\0class\0".
            const std::size_t nul = both.find('\0');
            value.first = both.substr(0, nul);
            if (nul != std::string::npos) value.second = both.substr(nul + 1, both.find('\0', nul + 1) - nul - 1);
            std::free(reply);
        }
        return value;
    }

    std::string title(xcb_window_t window) {
        xcb_ewmh_get_utf8_strings_reply_t name{};
        if (xcb_ewmh_get_wm_name_reply(&ewmh, xcb_ewmh_get_wm_name(&ewmh, window), &name, nullptr)) {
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

    std::optional<xcb_window_t> active() {
        xcb_window_t window = XCB_NONE;
        if (!xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, screen), &window, nullptr)) {
            return std::nullopt;
        }
        return window;
    }

    std::optional<xcb_keycode_t> keycode(xcb_keysym_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(xcb);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto cookie = xcb_get_keyboard_mapping(xcb, setup->min_keycode, static_cast<std::uint8_t>(count));
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(xcb, cookie, nullptr);
        if (reply == nullptr) return std::nullopt;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        std::optional<xcb_keycode_t> found;
        for (int code = 0; code < count && !found; ++code) {
            for (int i = 0; i < perCode; ++i) {
                if (syms[code * perCode + i] == keysym) {
                    found = static_cast<xcb_keycode_t>(setup->min_keycode + code);
                    break;
                }
            }
        }
        std::free(reply);
        return found;
    }

    // Waits until the server has handled every request sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr)); }
};

X11WindowSystem::X11WindowSystem() : connection_(std::make_unique<Connection>()) {}

X11WindowSystem::~X11WindowSystem() = default;

Expected<std::vector<X11Window>> X11WindowSystem::windowsTopFirst() {
    if (!connection_->usable()) return noDisplay();
    Connection& c = *connection_;
    xcb_ewmh_get_windows_reply_t list{};
    if (!xcb_ewmh_get_client_list_stacking_reply(&c.ewmh, xcb_ewmh_get_client_list_stacking(&c.ewmh, c.screen), &list,
                                                 nullptr)) {
        return PlatformError::withMessage("The window manager does not list its windows (_NET_CLIENT_LIST_STACKING).");
    }
    std::vector<X11Window> windows;
    // The list runs bottom to top.
    for (std::uint32_t i = list.windows_len; i-- > 0;) {
        const xcb_window_t id = list.windows[i];
        auto [instance, wmClass] = c.wmClass(id);
        windows.push_back({id, std::move(wmClass), c.title(id), std::move(instance)});
    }
    xcb_ewmh_get_windows_reply_wipe(&list);
    return windows;
}

Expected<std::uint32_t> X11WindowSystem::activeWindow() {
    if (!connection_->usable()) return noDisplay();
    return static_cast<std::uint32_t>(connection_->active().value_or(XCB_NONE));
}

std::optional<PlatformError> X11WindowSystem::focus(std::uint32_t window) {
    if (!connection_->usable()) return noDisplay();
    Connection& c = *connection_;
    // Asked as a pager would, so that the window manager does not hold the focus back.
    xcb_ewmh_request_change_active_window(&c.ewmh, c.screen, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                          XCB_CURRENT_TIME, c.active().value_or(XCB_NONE));
    xcb_flush(c.xcb);
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        if (c.active() == window) return std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
    return PlatformError::withMessage("The window manager did not give the focus to the window " +
                                      std::to_string(window) + ".");
}

std::optional<PlatformError> X11WindowSystem::pressKey(const std::string& combination) {
    if (!connection_->usable()) return noDisplay();
    Connection& c = *connection_;
    std::vector<xcb_keycode_t> codes;
    std::istringstream parts(combination);
    std::string part;
    while (std::getline(parts, part, '+')) {
        const auto sym = keysyms().find(part);
        const auto code = sym == keysyms().end() ? std::nullopt : c.keycode(sym->second);
        if (!code) return PlatformError::withMessage("The key " + part + " is not on this keyboard.");
        codes.push_back(*code);
    }
    for (const xcb_keycode_t code : codes) xcb_test_fake_input(c.xcb, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
        xcb_test_fake_input(c.xcb, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    c.sync();
    return std::nullopt;
}

bool X11WindowSystem::waitForTitle(std::uint32_t window, const std::string& title) {
    if (!connection_->usable()) return false;
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        if (connection_->title(window) == title) return true;
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

Expected<int> X11WindowSystem::screenHeight() {
    if (!connection_->usable()) return noDisplay();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_->xcb));
    for (int i = 0; i < connection_->screen && it.rem > 0; ++i) xcb_screen_next(&it);
    return static_cast<int>(it.data->height_in_pixels);
}

}  // namespace quorvel::session
