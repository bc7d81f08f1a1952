#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/AlignmentEngine.h"
#include "engine/AlignmentResult.h"
#include "install/SetupFlowController.h"
#include "menu/MenuActionDelegate.h"
#include "platform/Application.h"
#include "platform/Platform.h"
#include "settings/FolderAccess.h"
#include "settings/SortType.h"
#include "settings/TimerAlignMode.h"

namespace quorvel {

class HotKeyManager;
class HotKeyRecorderWindow;
class MenuBuilder;
class RepeatingTimer;
class ScriptInstaller;
class Settings;
class StatusItem;
struct Menu;

// The application controller: launch and termination, the status item, the
// alignment commands, the auto-align timer, the folder-open monitor, the
// preference commands, result notifications and the About panel. Lives in a
// shared_ptr for the whole run; every closure it hands out holds it weakly.
class AppDelegate : public ApplicationDelegate,
                    public MenuActionDelegate,
                    public SetupFlowController,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    AppDelegate(Platform platform, Settings& settings, ScriptInstaller& installer, HotKeyManager& hotKeyManager,
                std::shared_ptr<AlignmentEngine> alignmentEngine);
    ~AppDelegate() override;

    // Launch and termination.
    void applicationDidFinishLaunching() override;
    void applicationWillTerminate() override;
    void statusItemClicked();
    void rebuildMenu();
    void showStatusMenu();

    // Alignment commands.
    void alignActiveWindow() override;
    void alignDesktop() override;
    void alignDownloads() override;
    void alignDocuments() override;
    void alignFavorite(std::int64_t slot) override;
    void alignAll() override;
    void hotKeyPressed();
    void alignFolder(const std::string& path, const std::string& title,
                     std::shared_ptr<const FolderAccess> access = nullptr);

    // The auto-align timer.
    void restartAutoAlignTimer() override;
    void autoAlignTimerFired();
    void alignTimerFavorites();

    // The folder-open monitor.
    void restartFolderMonitor() override;
    void startFolderPolling();
    void pollFinderWindows();
    // Aligns the paths one after another, then runs `finished`. Every step is
    // of one monitor: when that monitor was restarted or switched off since,
    // the chain stops at its next step.
    void alignNewFolders(std::vector<std::string> paths, std::function<void()> finished, std::uint64_t generation);
    // Reads the window paths (a poll, and again after new folders were
    // aligned); what opened since the last read is aligned in turn.
    void rescanFinderWindows(std::uint64_t generation);

    // Preference commands.
    void toggleTimer() override;
    void selectInterval(double seconds) override;
    void selectTimerMode(TimerAlignMode mode) override;
    void changeSortType(SortType sortType) override;
    void chooseFavorite(std::int64_t slot) override;
    void clearFavorite(std::int64_t slot) override;
    void toggleNotifications() override;
    void toggleLaunchAtLogin() override;
    void configureHotKey() override;
    void setFolderSortType(std::int64_t slot, std::optional<SortType> sortType) override;
    void toggleTimerFavorite(std::int64_t slot) override;
    void toggleAutoAlignOnFolderOpen() override;
    void quitApp() override;
    void chooseFavoriteFolder(std::int64_t slot);
    void hotKeyRecorded(std::uint32_t keyCode, std::uint32_t modifiers);

    // Notifications, the About panel and the setup alert.
    void postNotification(const std::string& title, const std::string& body);
    // Without a sort type, the window was aligned by the global one.
    void reportFrontWindowResult(const AlignmentResult& result, std::optional<SortType> used = std::nullopt);
    void reportFrontWindowOrDesktopResult(const AlignmentResult& result, std::optional<SortType> used = std::nullopt);
    void reportDesktopResult(const AlignmentResult& result);
    void reportAlignAllResult(const AlignmentResult& result);
    void reportFolderResult(const AlignmentResult& result, const std::string& title, SortType sortType);
    void showAbout() override;
    void showAboutPanel();
    void showSetupRequiredAlert() override;

    // The fields, in declaration order.
    std::shared_ptr<StatusItem> statusItem;
    std::shared_ptr<Menu> menu;
    std::shared_ptr<RepeatingTimer> timer;
    std::shared_ptr<RepeatingTimer> folderMonitorTimer;
    std::set<std::string> knownFinderWindowPaths;
    const std::shared_ptr<MenuBuilder> menuBuilder;
    const std::shared_ptr<AlignmentEngine> alignmentEngine;
    std::shared_ptr<HotKeyRecorderWindow> hotKeyRecorderWindow;

private:
    void alignTimerTarget(TimerAlignMode mode);
    void alignTimerFrontWindow(AlignmentEngine::FrontWindowTarget target);
    void alignTimerEverything();

    // Each whole-view alignment with the reporter that shows its result.
    void alignFrontWindowAndReport();
    void alignFrontWindowOrDesktopAndReport();
    void alignDesktopAndReport();
    void alignEverythingAndReport();
    // Runs the action now when the scripts folder is granted, else after the
    // setup dialogue has obtained the grant; never when it did not.
    void runBehindScriptsFolderGate(std::function<void(AppDelegate&)> action);
    // The global sort title, read at the moment it is needed.
    std::string globalSortTitle() const;
    // The title of the sort an alignment used; the global one when unnamed.
    std::string usedSortTitle(std::optional<SortType> used) const;
    std::string alignedByText(const std::string& sortTitle) const;
    std::string errorText(const std::string& message) const;
    std::string L(const std::string& key) const;
    // The folder monitor's diff: new paths are logged and aligned, then read again.
    void windowPathsRead(const std::vector<std::string>& paths, std::uint64_t generation);
    void resumeFolderPolling(std::uint64_t generation);
    bool isCurrentMonitor(std::uint64_t generation) const;

    Platform platform_;
    Settings& settings_;
    ScriptInstaller& installer_;
    HotKeyManager& hotKeyManager_;
    // Bumped by every restart of the folder-open monitor: work of an earlier
    // monitor stops at its next step (no read, no alignment, no write of the
    // known paths) and does not resume polling.
    std::uint64_t monitorGeneration_ = 0;
};

// "[\"/a\", \"/b\"]": each path quoted, with quotes and backslashes escaped.
std::string pathListText(const std::vector<std::string>& paths);

}  // namespace quorvel
