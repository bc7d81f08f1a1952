#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desktops/session/FileManagerBus.h"
#include "desktops/session/SessionServices.h"
#include "desktops/xfce/XfceBus.h"
#include "finder/Interpreter.h"

namespace quorvel::xfce::test {

using session::FolderMetadata;
using session::WindowSystem;
using session::X11Window;

// Runs scripts against a dictionary, without delays.
class DictionaryHost final : public finder::ScriptHost {
public:
    explicit DictionaryHost(finder::FinderDictionary& dictionary) : dictionary_(dictionary) {}
    finder::FinderDictionary& finder() override { return dictionary_; }
    std::optional<std::string> delay(double) override { return std::nullopt; }

private:
    finder::FinderDictionary& dictionary_;
};

// An X display with a window manager: a stack of windows, the active one,
// and Thunar's answer to Alt+Up and Alt+Left (its title follows the folder).
class FakeWindowSystem final : public WindowSystem {
public:
    std::vector<X11Window> stack;  // top first
    std::uint32_t active = 0;
    std::vector<std::string> events;  // "focus 7", "key alt+Up"
    bool thunarIgnoresKeys = false;
    std::optional<std::string> failure;  // every call fails with it

    Expected<std::vector<X11Window>> windowsTopFirst() override;
    Expected<std::uint32_t> activeWindow() override;
    std::optional<PlatformError> focus(std::uint32_t window) override;
    std::optional<PlatformError> pressKey(const std::string& combination) override;
    bool waitForTitle(std::uint32_t window, const std::string& title) override;
    Expected<int> screenHeight() override { return height; }
    int height = 768;

    X11Window* find(std::uint32_t id);

private:
    std::map<std::uint32_t, std::vector<std::string>> history_;
};

class FakeFolderMetadata final : public FolderMetadata {
public:
    std::map<std::pair<std::string, std::string>, std::string> values;
    bool serviceMissing = false;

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

// org.freedesktop.FileManager1: owned by our file manager or not, and what it was asked to show.
class FakeFileManagerBus final : public session::FileManagerBus {
public:
    bool ours = true;
    std::vector<std::string> shown;
    bool ownsFileManagerName() override { return ours; }
    std::optional<PlatformError> showFolder(const std::string& folder) override {
        shown.push_back(folder);
        return std::nullopt;
    }
};

class FakeXfceBus final : public XfceBus {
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
    bool nameHasOwner(const std::string& name) override { return owners.count(name) != 0; }
};

}  // namespace quorvel::xfce::test
