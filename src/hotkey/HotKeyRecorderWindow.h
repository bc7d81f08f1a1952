#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/WindowHost.h"

namespace quorvel {

class Settings;

// The small window in which the user presses a new global shortcut. This is
// its logic; the window and its controls are the window host's. It reads the
// stored shortcut once, at creation, and never writes preferences: Save hands
// the key code and Carbon modifier mask to `onSave`.
//
// The host holds a reference to the window as its responder, so the window
// is neither copied nor moved; its owner keeps it, also after it closed.
class HotKeyRecorderWindow : public WindowResponder {
public:
    static constexpr double kWidth = 350;
    static constexpr double kHeight = 180;

    HotKeyRecorderWindow(Platform platform, Settings& settings);
    HotKeyRecorderWindow(const HotKeyRecorderWindow&) = delete;
    HotKeyRecorderWindow& operator=(const HotKeyRecorderWindow&) = delete;

    // Called at most once per Save, before the window closes.
    std::function<void(std::uint32_t keyCode, std::uint32_t modifiers)> onSave;

    void makeKeyAndOrderFront();

    void keyDown(const KeyEvent& event) override;
    void flagsChanged(const KeyEvent& event) override;
    void performButtonAction(const std::string& action) override;
    // The title bar's close button does what Cancel does.
    void closeButtonClicked() override;

    void saveClicked();
    void cancelClicked();
    void resetClicked();

    // Control, Option, Shift and Command as Carbon bits; every other flag is ignored.
    static std::uint32_t carbonModifierMask(std::uint64_t modifierFlags);

    std::uint32_t recordedKeyCode() const { return recordedKeyCode_; }
    std::uint32_t recordedModifiers() const { return recordedModifiers_; }

private:
    void setupUI();
    void updateKeyLabel();
    std::string L(const std::string& key) const;

    Platform platform_;
    Settings& settings_;
    std::uint32_t recordedKeyCode_ = 0;  // 0: no key recorded
    std::uint32_t recordedModifiers_ = 0;
    std::uint32_t heldModifiers_ = 0;  // as the last key or flags event had them
    std::optional<ViewId> keyLabel_;
    std::optional<ViewId> instructionLabel_;
    std::optional<ViewId> saveButton_;
    std::optional<ViewId> cancelButton_;
    std::optional<ViewId> resetButton_;
    std::shared_ptr<HostWindow> window_;
};

}  // namespace quorvel
