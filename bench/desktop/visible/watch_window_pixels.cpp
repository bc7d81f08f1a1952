// Times how long a window takes to show a change on screen: reads the
// window's pixels (xcb GetImage), starts the trigger, then reads them again
// every ~2 ms until they have stopped changing for a while. Prints, in
// milliseconds from the trigger:
//   first_change  the first frame that differs from the picture before
//   final         the first frame equal to the last one (the new state shown)
//   trigger_done  when the trigger's command ended (or its line was written)
//   press         when the X server took the last key press (XInput 2 raw
//                 events reach us whoever grabs the key), "none" without one:
//                 the user's press, when the trigger is a synthetic key
//   frames        distinct pictures seen, and the median gap between reads
//   clock         the trigger's start on the monotonic clock, to set the
//                 figures beside another program's notes
// and writes the pictures before and after as PPM files for a reader (OCR)
// to check what they show.
//   watch_window_pixels WINDOW X,Y,W,H OUT_PREFIX run COMMAND [ARG...]
//   watch_window_pixels WINDOW X,Y,W,H OUT_PREFIX line FIFO TEXT
// WINDOW is an X window id (0x… or decimal); the rectangle is inside it
// ("0,0,0,0" for all of it). "line" writes TEXT and a line break to FIFO, a
// long-lived program's input, so that the trigger costs no process start.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReadEvery = std::chrono::milliseconds(2);
// A window that has not changed for this long after its first change is
// taken to show its final state (a reload blanks the view, then fills it).
constexpr auto kSettled = std::chrono::milliseconds(700);
constexpr auto kGiveUp = std::chrono::seconds(6);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Picture {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Picture& other) const { return bytes == other.bytes; }
};

class WindowPixels {
public:
    WindowPixels(xcb_connection_t* c, xcb_window_t id, Rect rect) : c_(c), id_(id), rect_(rect) {
        if (rect_.w == 0 || rect_.h == 0) {
            auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, id_), nullptr);
            if (geometry == nullptr) return;
            rect_ = {0, 0, geometry->width, geometry->height};
            std::free(geometry);
        }
    }
    const Rect& rect() const { return rect_; }

    bool read(Picture& into) {
        auto cookie = xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, id_, static_cast<int16_t>(rect_.x),
                                    static_cast<int16_t>(rect_.y), static_cast<uint16_t>(rect_.w),
                                    static_cast<uint16_t>(rect_.h), ~0u);
        xcb_generic_error_t* error = nullptr;
        auto* reply = xcb_get_image_reply(c_, cookie, &error);
        if (reply == nullptr) {
            std::free(error);
            return false;
        }
        const std::uint8_t* data = xcb_get_image_data(reply);
        into.bytes.assign(data, data + xcb_get_image_data_length(reply));
        std::free(reply);
        return true;
    }

    // 32-bit pixels, blue first (Xvfb's 24-bit depth), as a binary PPM.
    bool save(const Picture& picture, const std::string& file) const {
        FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr) return false;
        std::fprintf(out, "P6\n%d %d\n255\n", rect_.w, rect_.h);
        const std::size_t pixels = static_cast<std::size_t>(rect_.w) * static_cast<std::size_t>(rect_.h);
        for (std::size_t i = 0; i < pixels && i * 4 + 2 < picture.bytes.size(); ++i) {
            const std::uint8_t rgb[3] = {picture.bytes[i * 4 + 2], picture.bytes[i * 4 + 1], picture.bytes[i * 4]};
            std::fwrite(rgb, 1, 3, out);
        }
        return std::fclose(out) == 0;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t id_;
    Rect rect_;
};

double msSince(Clock::time_point start, Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - start).count();
}

// Notes when the X server takes a key press, on a connection and a thread of
// its own, from before the trigger until it is stopped.
class KeyPresses {
public:
    KeyPresses() {
        display_ = XOpenDisplay(nullptr);
        int opcode = 0, event = 0, error = 0, major = 2, minor = 2;
        if (display_ == nullptr || !XQueryExtension(display_, "XInputExtension", &opcode, &event, &error) ||
            XIQueryVersion(display_, &major, &minor) != Success) {
            return;
        }
        opcode_ = opcode;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
        XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
        XSync(display_, False);
        thread_ = std::thread([this] { listen(); });
    }
    ~KeyPresses() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    // Milliseconds from `start` to the last press; nothing without one.
    std::optional<double> since(Clock::time_point start) const {
        const auto at = lastAt_.load();
        if (at == 0) return std::nullopt;
        return std::chrono::duration<double, std::milli>(Clock::time_point(Clock::duration(at)) - start).count();
    }

private:
    void listen() {
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        while (!stop_) {
            if (XPending(display_) == 0) {
                ::poll(&connection, 1, 20);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            const auto at = Clock::now();
            if (event.xcookie.type == GenericEvent && event.xcookie.extension == opcode_ &&
                event.xcookie.evtype == XI_RawKeyPress) {
                lastAt_ = at.time_since_epoch().count();
            }
        }
    }

    Display* display_ = nullptr;
    int opcode_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<Clock::rep> lastAt_{0};
};

pid_t startCommand(char** argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::execvp(argv[0], argv);
        ::_exit(127);
    }
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: watch_window_pixels WINDOW X,Y,W,H OUT_PREFIX run COMMAND...|line FIFO TEXT\n");
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    Rect rect;
    if (std::sscanf(argv[2], "%d,%d,%d,%d", &rect.x, &rect.y, &rect.w, &rect.h) != 4) return 2;
    const std::string prefix = argv[3];
    const std::string mode = argv[4];
    if (mode == "line" && argc != 7) return 2;

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    WindowPixels shown(c, window, rect);
    Picture before;
    if (!shown.read(before)) {
        std::fprintf(stderr, "can't read the pixels of window %s\n", argv[1]);
        return 1;
    }
    int fifo = -1;
    if (mode == "line" && (fifo = ::open(argv[5], O_WRONLY)) < 0) {
        std::perror(argv[5]);
        return 1;
    }

    // Every distinct picture, with when it was first seen.
    std::vector<std::pair<double, Picture>> seen;
    std::vector<double> gaps;
    double triggerDone = -1;
    pid_t child = -1;
    const KeyPresses presses;
    const Clock::time_point start = Clock::now();
    if (mode == "line") {
        const std::string text = std::string(argv[6]) + "\n";
        if (::write(fifo, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 1;
        triggerDone = msSince(start, Clock::now());
        ::close(fifo);
    } else {
        child = startCommand(argv + 5);
    }

    Picture frame;
    Clock::time_point lastRead = start;
    Clock::time_point lastChange{};
    for (Clock::time_point next = start;; next += kReadEvery) {
        std::this_thread::sleep_until(next);
        const Clock::time_point now = Clock::now();
        if (child > 0 && triggerDone < 0 && ::waitpid(child, nullptr, WNOHANG) == child) {
            triggerDone = msSince(start, now);
        }
        if (!shown.read(frame)) {
            std::fprintf(stderr, "the window went away\n");
            return 1;
        }
        const Clock::time_point readAt = Clock::now();
        gaps.push_back(msSince(lastRead, readAt));
        lastRead = readAt;
        const Picture& latest = seen.empty() ? before : seen.back().second;
        if (!(frame == latest)) {
            seen.emplace_back(msSince(start, now), frame);
            lastChange = readAt;
        }
        if (!seen.empty() && readAt - lastChange >= kSettled && triggerDone >= 0) break;
        if (readAt - start >= kGiveUp) break;
        if (Clock::now() > next + kReadEvery) next = Clock::now();  // a slow read: no burst to catch up
    }
    if (child > 0 && triggerDone < 0) {
        ::waitpid(child, nullptr, 0);
        triggerDone = msSince(start, Clock::now());
    }
    const std::optional<double> pressed = presses.since(start);
    const std::string press = pressed ? std::to_string(*pressed) : "none";
    std::sort(gaps.begin(), gaps.end());
    const double medianGap = gaps.empty() ? 0 : gaps[gaps.size() / 2];
    shown.save(before, prefix + "before.ppm");
    if (seen.empty()) {
        std::printf("first_change none final none trigger_done %.1f frames 0 gap %.2f press %s\n", triggerDone,
                    medianGap, press.c_str());
        return 3;
    }
    const Picture& last = seen.back().second;
    double final = seen.back().first;
    for (const auto& [at, picture] : seen) {
        if (picture == last) {
            final = at;
            break;
        }
    }
    shown.save(last, prefix + "after.ppm");
    // Every picture on the way, for a person to look at.
    if (std::getenv("WATCH_ALL_FRAMES") != nullptr) {
        for (std::size_t i = 0; i < seen.size(); ++i) {
            shown.save(seen[i].second, prefix + "frame" + std::to_string(i) + "-" +
                                           std::to_string(static_cast<int>(seen[i].first)) + "ms.ppm");
        }
    }
    std::printf("first_change %.1f final %.1f trigger_done %.1f frames %zu gap %.2f press %s clock %.1f\n",
                seen.front().first, final, triggerDone, seen.size(), medianGap, press.c_str(),
                std::chrono::duration<double, std::milli>(start.time_since_epoch()).count());
    xcb_disconnect(c);
    return 0;
}
