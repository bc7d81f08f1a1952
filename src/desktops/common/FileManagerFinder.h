#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktops/common/ChangeTrackingMetadata.h"
#include "desktops/session/Accessibility.h"
#include "desktops/session/ActivationHistory.h"
#include "desktops/session/FileManagerBus.h"
#include "desktops/session/ProgramWindows.h"
#include "desktops/session/SessionServices.h"
#include "finder/FinderDictionary.h"

namespace quorvel::desktops {

// Where a backend says what it noticed (a window skipped, and why).
using Notice = std::function<void(const std::string&)>;
// Waits the given seconds while a program does what it was asked.
using Wait = std::function<void(double seconds)>;

// The session's services a file manager's Finder stands on.
struct SessionServices {
    session::WindowSystem& windows;
    session::Accessibility& accessibility;
    session::FolderMetadata& metadata;
    session::FileManagerBus& bus;
    Notice notice = {};
    Wait wait = {};
    // Puts the windows front to back; nothing: the stacking order of `windows`.
    session::WindowOrder* order = nullptr;
};

// Who the file manager is: its name for people, the bus name its process
// owns, where its windows show their folder, and the metadata key of a
// folder's view.
struct FileManagerIdentity {
    std::string name;
    std::string busName;
    session::FolderWidget folderWidget = session::FolderWidget::locationEntry;
    std::string viewKey;
};

// What Finder's dictionary looks like over a file manager that keeps each
// folder's view and order in the folder's GIO metadata. Its windows are the
// frames its own process shows on the accessibility bus, put front to back
// by the session's order source (X11's stacking order, or a Wayland
// compositor's); a window's folder is what the window's own widgets show, and
// a window whose folder can't be read that way has none (never a guess).
// Each file manager says which windows are folder windows, its metadata
// words, and which of its own controls makes a window show a new order.
class FileManagerFinder : public finder::FinderDictionary {
public:
    Expected<std::vector<int>> windowIdsFrontToBack() override;
    Expected<std::string> folderOf(int id) override;
    Expected<finder::ViewKind> viewKindOf(int id) override;
    Expected<std::optional<finder::ArrangeBy>> arrangementOf(int id) override;
    std::optional<PlatformError> setView(int id, finder::ViewKind view) override;
    std::optional<PlatformError> setArrangement(int id, std::optional<finder::ArrangeBy> by) override;
    std::optional<PlatformError> cleanUp(int id, finder::ArrangeBy by) override;
    std::optional<PlatformError> openWindow(const std::string& path) override;
    std::optional<PlatformError> activate() override;

    // The windows are listed afresh at the next question. A finder lives for
    // one script; one that runs another script starts from here.
    void forgetWindows() { listed_.reset(); }

protected:
    FileManagerFinder(SessionServices services, FileManagerIdentity identity, std::string desktopFolder);

    // False for windows of the program's that show no folder (a desktop).
    virtual bool isFolderWindow(const session::X11Window& window) const = 0;
    virtual std::string viewValue(finder::ViewKind view) const = 0;
    virtual finder::ViewKind viewKindFrom(const std::optional<std::string>& value) const = 0;
    // The View menu's item that shows a window's folder in the view ("Icons"),
    // which the program stores as the folder's view; nothing where a new view
    // shows only after a reload.
    virtual std::string viewItem(finder::ViewKind) const { return {}; }
    virtual Expected<std::optional<finder::ArrangeBy>> folderArrangement(const std::string& folder) = 0;
    virtual std::optional<PlatformError> sortFolder(const std::string& folder, finder::ArrangeBy by) = 0;
    // Makes the open window show its folder's new order now, through its own controls.
    virtual std::optional<PlatformError> showSorted(const session::ProgramWindow& window, const std::string& folder) = 0;
    virtual std::optional<PlatformError> arrangeDesktop(finder::ArrangeBy by) = 0;
    // Opens a new window on the folder, which exists.
    virtual std::optional<PlatformError> openFolder(const std::string& folder) = 0;

    // Marks a folder whose window failed to show its new order, so that the
    // next clean-up reloads it though its settings already hold that order.
    static constexpr const char* kOrderNotShownKey = "metadata::quorvel-order-not-shown";
    bool orderOwed(const std::string& folder);
    // An error when the file manager does not answer (stopped, hung): its
    // windows would then only seem to be sorted, or seem to be none.
    std::optional<PlatformError> checkAnswering();

    // Every window of the file manager's own process, folder windows or not, the top first.
    Expected<std::vector<session::ProgramWindow>> programWindows();
    // Presses one of the window's controls; a control that isn't there is an error.
    std::optional<PlatformError> press(const session::ProgramWindow& window, const session::Control& control);

    // A menu's items that sort a window's view at once, as a click on them
    // would: the criterion's own and the direction's check item.
    struct SortItems {
        std::string menu;
        std::string criterion;
        std::string reversed;
        bool wantReversed = false;
    };
    enum class MenuSort { shown, unavailable };
    // Re-sorts the window's view through its sort items, without the blank
    // view and the wait of a reload; shown once both items read back checked
    // as wanted. Unavailable, having pressed nothing, when the items can't
    // be read; an error when they were pressed but did not take.
    Expected<MenuSort> sortThroughMenu(const session::ProgramWindow& window, const SortItems& items);
    // Makes the window show the view its folder's settings now ask for
    // through the menu's view item, which switches the view in place (the new
    // view reads the folder's order as it opens, and the program stores the
    // same view for the folder); shown once the item reads back checked, at
    // once when it already was. Unavailable when the item can't be read or
    // pressed; an error when it was pressed but did not take.
    Expected<MenuSort> showViewThroughMenu(const session::ProgramWindow& window, const std::string& menu,
                                           const std::string& folder);
    // Shows the folder's stored view and order (in Caja's and Nemo's words)
    // through the window's View menu where it can, else by pressing
    // `reload`, which an order that an earlier reload failed to show always
    // takes. A view item pressed that did not take is an error, and the next
    // clean-up reloads; when the sort items were pressed and did not take,
    // the window may have stored an order of its own, so the folder's is
    // written again before the reload.
    std::optional<PlatformError> sortInViewOrReload(const session::ProgramWindow& window, const std::string& folder,
                                                    const session::Control& reload);

    session::WindowSystem& windows_;
    session::SystemWindowOrder stacking_{windows_, "the X11 stacking order"};
    session::WindowOrder& order_;
    session::Accessibility& accessibility_;
    // Every write goes through it, so a window whose folder's settings did not change is left alone.
    ChangeTrackingMetadata trackedMetadata_;
    session::FolderMetadata& metadata_ = trackedMetadata_;
    session::FileManagerBus& bus_;
    FileManagerIdentity identity_;
    std::string desktopFolder_;

private:
    Expected<std::vector<session::ProgramWindow>> listProgramWindows();
    Expected<std::vector<session::ProgramWindow>> folderWindows();
    std::optional<PlatformError> noneFound(const session::OrderedWindows& ordered, std::size_t accessible) const;
    Expected<session::ProgramWindow> folderWindow(int id);
    Expected<std::string> folderOfWindow(const session::ProgramWindow& window);
    // The top window that shows the folder, not one of those left out; read
    // from each window, and nothing when none can be read to show it.
    std::optional<session::ProgramWindow> windowShowing(const std::string& folder,
                                                       const std::vector<std::uint32_t>& leftOut = {});
    // The folder's new window, once the file manager shows it.
    Expected<session::ProgramWindow> newWindowShowing(const std::string& folder,
                                                      const std::vector<std::uint32_t>& before);
    void bringToFront(const session::ProgramWindow& window);

    Notice notice_;
    Wait wait_;
    // What the clean-up being shown changed beside the folder's order.
    bool viewChanged_ = true;
    bool orderWasOwed_ = true;
    std::optional<finder::ArrangeBy> desktopArrangement_;
    // The last listing of the program's windows and when it was made: a
    // script asks for them once per window, and each listing costs round
    // trips to the program, the bus and the X server for every window. It is
    // dropped after a press or an opened folder, and after a moment.
    std::optional<std::vector<session::ProgramWindow>> listed_;
    std::chrono::steady_clock::time_point listedAt_{};
};

bool isFolder(const std::string& path);

// "com.apple.finder" when a window of the file manager's class is the
// active one; otherwise the active window's class, or nothing without one.
std::optional<std::string> frontmostApplication(session::WindowSystem& windows, const std::string& fileManagerClass);
// The same where no window system tells the active window (a Wayland
// compositor other than sway or KWin): the program whose window the
// accessibility bus last said became active and did not leave since, named
// by `programOf` (a process's command name, "thunar"); nothing when none is
// known to be active.
std::optional<std::string> frontmostApplication(session::ActivationHistory& history,
                                                const std::string& fileManagerClass,
                                                const std::function<std::string(unsigned)>& programOf);

}  // namespace quorvel::desktops
