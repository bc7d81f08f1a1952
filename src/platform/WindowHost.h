#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

inline constexpr std::uint64_t kWindowStyleMaskTitled = 1;
inline constexpr std::uint64_t kWindowStyleMaskClosable = 2;
inline constexpr int kBackingStoreBuffered = 2;
inline constexpr int kTextAlignmentCenter = 2;
inline constexpr int kTextAlignmentNatural = 4;
inline constexpr int kBezelStyleRounded = 1;
inline constexpr double kFontWeightRegular = 0.0;
inline constexpr double kFontWeightMedium = 0.23;
inline constexpr const char* kColorLabel = "labelColor";

// A key event as the window receives it: the layout-independent virtual key
// code and the event's modifier flags (kEventModifierFlag* in Menu.h).
struct KeyEvent {
    std::uint16_t keyCode = 0;
    std::uint64_t modifierFlags = 0;
};

struct WindowDescription {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::uint64_t styleMask = 0;
    int backing = kBackingStoreBuffered;
    bool defer = false;
};

struct FontDescription {
    double pointSize = 0;
    double weight = kFontWeightRegular;
};

// A non-editable text label. Unset optionals keep the toolkit's look.
struct LabelDescription {
    std::string text;
    bool translatesAutoresizingMaskIntoConstraints = true;
    int alignment = kTextAlignmentNatural;
    std::optional<FontDescription> font;
    std::optional<std::string> textColor;  // a semantic colour name, e.g. kColorLabel
};

// A push button. Clicking it, or typing its key equivalent with no modifier,
// sends `action` to the window's responder.
struct ButtonDescription {
    std::string title;
    std::string action;
    bool translatesAutoresizingMaskIntoConstraints = true;
    int bezelStyle = kBezelStyleRounded;
    std::string keyEquivalent;  // one character ("\r" Return, "\x1b" Escape) or empty
};

// A view inside a window; 0 is always the window's content view.
using ViewId = int;
inline constexpr ViewId kContentView = 0;

enum class LayoutAnchor { none, top, bottom, leading, trailing, centerX, height };

// first.firstAnchor == second.secondAnchor + constant. Without a second item
// the constraint fixes the first anchor's dimension to the constant.
struct LayoutConstraint {
    ViewId firstItem = kContentView;
    LayoutAnchor firstAnchor = LayoutAnchor::none;
    std::optional<ViewId> secondItem;
    LayoutAnchor secondAnchor = LayoutAnchor::none;
    double constant = 0;

    friend bool operator==(const LayoutConstraint&, const LayoutConstraint&) = default;
};

// What a window tells its owner. Everything arrives on the main thread.
class WindowResponder {
public:
    virtual ~WindowResponder() = default;
    // A key press that no button's key equivalent took.
    virtual void keyDown(const KeyEvent& event) = 0;
    virtual void flagsChanged(const KeyEvent& event) = 0;
    // A button was clicked (or its key equivalent typed); `action` is the button's.
    virtual void performButtonAction(const std::string& action) = 0;
    // The title bar's close button was clicked. The window stays open until
    // the responder closes it.
    virtual void closeButtonClicked() = 0;
};

// One window of the front end. Controls are added to its content view.
class HostWindow {
public:
    virtual ~HostWindow() = default;
    virtual bool hasContentView() const = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setReleasedWhenClosed(bool released) = 0;
    virtual void center() = 0;
    virtual ViewId addLabel(const LabelDescription& label) = 0;
    virtual ViewId addButton(const ButtonDescription& button) = 0;
    // Activates the constraints together, in the order given.
    virtual void activateConstraints(const std::vector<LayoutConstraint>& constraints) = 0;
    virtual void setStringValue(ViewId view, const std::string& text) = 0;
    // Closes the window without asking the responder; a closed window gets no events.
    virtual void close() = 0;
    virtual void makeKeyAndOrderFront() = 0;
};

// Creates windows. The host calls a window's responder only while the
// returned window lives, and never from inside one of the window's own calls.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual std::shared_ptr<HostWindow> createWindow(const WindowDescription& description,
                                                     WindowResponder& responder) = 0;
};

}  // namespace quorvel
