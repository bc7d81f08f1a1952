#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desktops/common/FileManagerFinder.h"
#include "desktops/session/Accessibility.h"
#include "desktops/session/FileManagerBus.h"
#include "desktops/session/SessionServices.h"
#include "desktops/xfce/XfceBus.h"
#include "finder/Interpreter.h"

namespace quorvel::desktops::test {

using session::X11Window;

// Runs scripts against a dictionary, without delays.
class DictionaryHost final : public finder::ScriptHost {
public:
    // Each run starts afresh, as with the host that quorvel opens for every script.
    explicit DictionaryHost(finder::FinderDictionary& dictionary) : dictionary_(dictionary) {
        if (auto* fileManager = dynamic_cast<FileManagerFinder*>(&dictionary)) fileManager->forgetWindows();
    }
    finder::FinderDictionary& finder() override { return dictionary_; }
    std::optional<std::string> delay(double) override { return std::nullopt; }

private:
    finder::FinderDictionary& dictionary_;
};

// One window on the fake display: what X11 says of it, and what its widgets
// show on the accessibility bus.
struct FakeWindow {
    X11Window x11;
    bool accessible = true;               // a frame on the accessibility bus (a dialog is not)
    std::optional<std::string> folder;    // what its location bar or path bar shows; nothing: unreadable
    std::set<std::string> controls;       // "button Reload", "menu View/Reload"
};

// A desktop session: an X display with a window manager, the accessibility
// bus and the session bus's names, all over one list of windows. Pressing a
// control records it and runs onPress, which plays the program's answer.
class FakeSession final : public session::WindowSystem,
                          public session::Accessibility,
                          public session::FileManagerBus {
public:
    std::vector<FakeWindow> stack;  // top first
    std::uint32_t active = 0;
    std::map<std::string, unsigned> owners;  // bus name → process
    bool ownsFileManagerName_ = true;
    std::vector<std::string> shown;   // folders asked for over org.freedesktop.FileManager1
    std::vector<std::string> events;  // "press Documents button Reload"
    std::function<void(FakeWindow&, const session::Control&)> onPress;
    std::map<std::uint32_t, std::set<std::string>> checked;  // a window's check and radio items checked now
    std::optional<std::string> failure;  // every X11 call fails with it
    int height = 768;

    // Adds a window of the process on top, or at the back; answers its id.
    std::uint32_t add(unsigned pid, const std::string& wmClass, const std::string& title,
                      std::optional<std::string> folder, std::set<std::string> controls, bool onTop = true);
    FakeWindow* find(std::uint32_t id);

    Expected<std::vector<X11Window>> windowsTopFirst() override;
    Expected<std::uint32_t> activeWindow() override;
    Expected<int> screenHeight() override { return height; }
    // Raises the window and makes it the active one, recorded as "front TITLE";
    // a window manager that refuses leaves all as it was.
    std::optional<PlatformError> bringToFront(std::uint32_t window) override;
    bool refusesToRaise = false;

    Expected<std::vector<session::AccessibleWindow>> windowsOf(unsigned processId) override;
    Expected<std::string> folderShown(int handle, session::FolderWidget widget) override;
    std::optional<PlatformError> press(int handle, const session::Control& control) override;
    // Recorded in events as "checked? TITLE menu View/By Size".
    Expected<bool> isChecked(int handle, const session::Control& control) override;
    // Recorded in events as "watch title TITLE" and "await title TITLE"; onAwait plays the wait.
    std::optional<PlatformError> watchTitle(int handle) override;
    bool awaitTitle(int handle, std::chrono::milliseconds bound) override;
    std::function<void()> onAwait;

    std::optional<unsigned> processOf(const std::string& busName) override;
    bool ownsFileManagerName() override { return ownsFileManagerName_; }
    std::optional<PlatformError> showFolder(const std::string& folder) override {
        shown.push_back(folder);
        if (onOpen) onOpen(folder);
        return std::nullopt;
    }
    // Recorded in shown as "BUSNAME FOLDER".
    std::optional<PlatformError> openInApplication(const std::string& busName, const std::string& folder) override {
        shown.push_back(busName + " " + folder);
        if (onOpen) onOpen(folder);
        return std::nullopt;
    }
    std::function<void(const std::string& folder)> onOpen;  // plays the file manager opening a window
    std::optional<std::string> silent;  // the bus name of a program that does not answer
    std::optional<PlatformError> ping(const std::string& busName) override {
        if (silent != busName) return std::nullopt;
        return PlatformError::withMessage("Can't reach the program: " + busName + " does not answer");
    }

private:
    std::uint32_t nextId_ = 0x600001;
};

class FakeFolderMetadata final : public session::FolderMetadata {
public:
    std::map<std::pair<std::string, std::string>, std::string> values;
    bool serviceMissing = false;
    std::set<std::string> ignoredKeys;  // written without error, but never kept

    Expected<std::optional<std::string>> get(const std::string& folder, const std::string& key) override;
    std::optional<PlatformError> set(const std::string& folder, const std::string& key,
                                     const std::string& value) override;
    std::optional<PlatformError> announceChange(const std::string& folder) override {
        announced.push_back(folder);
        return std::nullopt;
    }
    std::string at(const std::string& folder, const std::string& key) const;
    std::vector<std::string> announced;
};

class FakeXfceBus final : public xfce::XfceBus {
public:
    std::map<std::string, bool> bools;  // "channel property"
    std::map<std::string, int> ints;
    std::vector<std::string> calls;  // "set xfce4-desktop /desktop-icons/style 0", "DisplayFolder /x"
    std::set<std::string> owners;
    std::set<std::string> refusedProperties;  // setting these fails
    std::set<int> refusedValues;  // setting a number to one of these fails

    std::optional<PlatformError> setXfconfBool(const std::string& channel, const std::string& property,
                                               bool value) override;
    std::optional<PlatformError> setXfconfInt(const std::string& channel, const std::string& property,
                                              int value) override;
    Expected<std::optional<int>> xfconfInt(const std::string& channel, const std::string& property) override;
    std::optional<PlatformError> displayFolder(const std::string& folder) override;
    std::function<void(const std::string& folder)> onDisplayFolder;  // plays Thunar opening a window
    bool nameHasOwner(const std::string& name) override { return owners.count(name) != 0; }
};

}  // namespace quorvel::desktops::test
