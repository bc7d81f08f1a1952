// The user's alignment commands, each behind the scripts-folder gate.
#include "app/AppDelegate.h"
#include "engine/AlignmentEngine.h"
#include "install/ScriptInstaller.h"
#include "platform/Localizer.h"
#include "platform/Log.h"
#include "settings/Settings.h"

namespace quorvel {

// Each user command goes through here, so the alignment helpers below do no gate check of their
// own. The action is handed the delegate as an argument, which lets callers pass lambdas that
// capture neither this nor a strong pointer.
void AppDelegate::runBehindScriptsFolderGate(std::function<void(AppDelegate&)> action) {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    installer_.installIfNeeded(weak, [weak, action = std::move(action)] {
        // The locked pointer keeps the delegate alive while the action runs; if the delegate has
        // gone by then, the action is dropped silently.
        if (auto self = weak.lock()) action(*self);
    });
}

void AppDelegate::alignFrontWindowAndReport() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    alignmentEngine->alignFrontWindow([weak](const AlignmentResult& result) {
        // The optional sort type is left out, so the report names the global sort.
        if (auto self = weak.lock()) self->reportFrontWindowResult(result);
    });
}

void AppDelegate::alignFrontWindowOrDesktopAndReport() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    alignmentEngine->alignFrontWindowOrDesktop([weak](const AlignmentResult& result) {
        if (auto self = weak.lock()) self->reportFrontWindowOrDesktopResult(result);
    });
}

void AppDelegate::alignDesktopAndReport() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    alignmentEngine->alignDesktop([weak](const AlignmentResult& result) {
        if (auto self = weak.lock()) self->reportDesktopResult(result);
    });
}

void AppDelegate::alignEverythingAndReport() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    alignmentEngine->alignEverything([weak](const AlignmentResult& result) {
        if (auto self = weak.lock()) self->reportAlignAllResult(result);
    });
}

void AppDelegate::alignActiveWindow() {
    platform_.log->log("Aligning active window");
    runBehindScriptsFolderGate([](AppDelegate& self) { self.alignFrontWindowAndReport(); });
}

// Same path as alignActiveWindow apart from the log line, which is written before the gate and so
// appears even when no alignment follows.
void AppDelegate::hotKeyPressed() {
    platform_.log->log("Global hotkey " + settings_.hotKeyDisplayString() + " pressed - aligning active window");
    runBehindScriptsFolderGate([](AppDelegate& self) { self.alignFrontWindowAndReport(); });
}

void AppDelegate::alignDesktop() {
    platform_.log->log("Aligning Desktop");
    runBehindScriptsFolderGate([](AppDelegate& self) { self.alignDesktopAndReport(); });
}

void AppDelegate::alignDownloads() {
    platform_.log->log("Aligning Downloads");
    runBehindScriptsFolderGate([](AppDelegate& self) {
        // Path and title are looked up inside the action, after the gate has let it through. No
        // access object is passed, so alignFolder gets its null default.
        self.alignFolder(self.alignmentEngine->downloadsPath(), self.L("notify.downloads"));
    });
}

void AppDelegate::alignDocuments() {
    platform_.log->log("Aligning Documents");
    runBehindScriptsFolderGate([](AppDelegate& self) {
        self.alignFolder(self.alignmentEngine->documentsPath(), self.L("notify.documents"));
    });
}

void AppDelegate::alignFavorite(std::int64_t slot) {
    // Slots count from 1, so 0 and favoriteSlotCount + 1 both return here. Checking the 64-bit
    // value first also keeps the cast to int below from changing it.
    if (slot < 1 || slot > Settings::favoriteSlotCount) return;
    const int n = static_cast<int>(slot);
    auto folder = settings_.favoriteFolderPath(n);
    // A slot without a folder or without a name ends the command before the gate, so it neither
    // logs nor brings up the setup.
    if (!folder) return;
    const auto name = settings_.favoriteFolderName(n);
    if (!name) return;
    platform_.log->log("Aligning favorite " + std::to_string(slot) + ": " + *name);
    // The folder's access stays open until the alignment that needs it is over.
    runBehindScriptsFolderGate([folder = *folder, title = *name](AppDelegate& self) {
        // The lambda holds copies of folder and title, since the action may run after this method
        // has returned. Changing the slot in the meantime doesn't affect them.
        self.alignFolder(folder.path, title, folder.access);
    });
}

void AppDelegate::alignAll() {
    platform_.log->log("Aligning everything");
    runBehindScriptsFolderGate([](AppDelegate& self) { self.alignEverythingAndReport(); });
}

void AppDelegate::alignFolder(const std::string& path, const std::string& title,
                              std::shared_ptr<const FolderAccess> access) {
    // Read once and used for both the alignment and its report, so the report names the sort that
    // was applied even if the setting changes before the result arrives.
    const SortType sortType = settings_.effectiveSortType(path);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The body never reads access; capturing it keeps a shared reference for as long as this
    // callback exists. Removing it as unused could end the folder's access while the alignment
    // still needs it.
    alignmentEngine->openAndAlignFolder(path, sortType, [weak, title, sortType, access](const AlignmentResult& result) {
        if (auto self = weak.lock()) self->reportFolderResult(result, title, sortType);
    });
}

}  // namespace quorvel
