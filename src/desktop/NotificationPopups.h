#pragma once

#include <QRect>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace quorvel {

// The notifications Quorvel shows itself when no notification server takes
// them: small windows in the screen's corner nearest the tray icon (the top
// right when the tray does not say where it is), the newest nearest the
// corner, each gone after a few seconds or a click on it. They never take
// the focus: on X11 they are tool-tip windows, which the window manager
// neither frames nor focuses, and they ask not to be activated.
class NotificationPopups {
public:
    static constexpr int kShownForMs = 8000;
    static constexpr int kWidth = 360;
    static constexpr int kMargin = 8;

    // `trayGeometry` answers where the tray icon is on screen, or an empty rectangle.
    explicit NotificationPopups(std::function<QRect()> trayGeometry);
    ~NotificationPopups();
    NotificationPopups(const NotificationPopups&) = delete;
    NotificationPopups& operator=(const NotificationPopups&) = delete;

    void show(const std::string& title, const std::string& body);
    // Closes one (its time is up, or it was clicked); the others close up the gap.
    void dismiss(QWidget* popup);
    void closeAll();
    // The windows showing now, the newest first.
    const std::vector<QWidget*>& showing() const { return showing_; }

private:
    void place();

    std::function<QRect()> trayGeometry_;
    std::vector<QWidget*> showing_;
};

}  // namespace quorvel
