// The dialogue that obtains the grant of the scripts folder.
#include "engine/FinderScripts.h"
#include "install/ScriptInstaller.h"
#include "install/SetupFlowController.h"
#include "platform/BookmarkService.h"
#include "platform/Application.h"
#include "platform/DefaultsStore.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Localizer.h"
#include "platform/Log.h"

namespace quorvel {

// Asks in two steps, first an alert and then a folder panel, and stores a bookmark only when the
// chosen folder is the application's scripts folder. A failed outcome has already shown its own
// error alert, while a cancelled one is silent, so callers need not explain the cause. Nothing is
// stored before the last step, so an early return leaves an existing bookmark untouched.
ScriptInstaller::GrantOutcome ScriptInstaller::runGrantFlow() {
    const Localizer& L = *platform_.localizer;

    AlertDescription installAlert;
    installAlert.messageText = L("install.title");
    installAlert.informativeText = L("install.message");
    installAlert.buttons = {L("install.button_install"), L("install.button_cancel")};
    installAlert.style = kAlertStyleInformational;
    // Brings the application forward so that the modal alert does not open behind another
    // application's windows.
    platform_.application->activateIgnoringOtherApps(true);
    if (platform_.dialogs->runAlert(installAlert) != kAlertFirstButtonReturn) return GrantOutcome::cancelled;

    const auto expected = platform_.files->applicationScriptsDirectory();
    if (!expected) {
        platform_.log->log("\u274C Could not get applicationScriptsDirectory: " + expected.error().description);
        showInstallError(L("install.error_no_dir"));
        return GrantOutcome::failed;
    }

    OpenPanelDescription panel;
    panel.message = L("install.panel_message");
    panel.prompt = L("install.panel_prompt");
    // The panel opens at the wanted folder, so the user normally only has to confirm; another
    // folder can still be picked, hence the comparison below.
    panel.directory = *expected;
    panel.canChooseDirectories = true;
    panel.canChooseFiles = false;
    panel.allowsMultipleSelection = false;
    panel.canCreateDirectories = false;
    panel.showsHiddenFiles = false;
    platform_.application->activateIgnoringOtherApps(true);
    const OpenPanelResult chosen = platform_.dialogs->runOpenPanel(panel);
    if (chosen.response != kModalResponseOK || !chosen.path) return GrantOutcome::cancelled;

    // Exact text after one trailing "/": no link resolution, no case folding.
    const std::string expectedPath = FinderScripts::droppingTrailingSlash(*expected);
    // A bookmark of another folder would be of no use: scriptsFolderURL drops it on the next call
    // and the user would be asked again.
    if (FinderScripts::droppingTrailingSlash(*chosen.path) != expectedPath) {
        showInstallError(formatString(L("install.error_wrong_folder"), {expectedPath}));
        return GrantOutcome::failed;
    }

    // Created with security scope because scriptsFolderURL resolves it with security scope and
    // then starts access on the result.
    const auto bookmark = platform_.bookmarks->createBookmark(*chosen.path, kBookmarkCreationWithSecurityScope);
    if (!bookmark) {
        platform_.log->log("\u274C Could not create bookmark: " + bookmark.error().description);
        showInstallError(L("install.error_bookmark"));
        return GrantOutcome::failed;
    }
    platform_.defaults->setObject(DefaultsValue(*bookmark), bookmarkKey);
    platform_.log->log("\u2705 Scripts folder bookmark saved");
    return GrantOutcome::granted;
}

void ScriptInstaller::installIfNeeded(std::weak_ptr<SetupFlowController> controller, std::function<void()> action) {
    if (const auto folder = scriptsFolderURL()) {
        // Only the answer was needed here, so the access that scriptsFolderURL started is ended
        // before the action runs.
        platform_.bookmarks->stopAccessingSecurityScopedResource(*folder);
        action();
        return;
    }
    const GrantOutcome outcome = runGrantFlow();
    // The dialogue waits for the user, and the controller may go away meanwhile, so it is locked
    // only afterwards. If it is gone the action is dropped, but a bookmark just saved stays for
    // the next call.
    const auto live = controller.lock();
    if (!live) return;
    // Cancelled and failed end alike here: the action does not run.
    if (outcome != GrantOutcome::granted) {
        platform_.log->log("\u26A0\uFE0F Setup cancelled \u2014 alignment not performed");
        live->showSetupRequiredAlert();
        return;
    }
    platform_.log->log("\u2705 Scripts installed on demand");
    // The local reference keeps the controller alive through both restarts and the action.
    live->restartAutoAlignTimer();
    live->restartFolderMonitor();
    action();
}

// Unlike installIfNeeded, declining here brings no setup-required alert, since no action was
// waiting.
void ScriptInstaller::runInstallPanel(std::weak_ptr<SetupFlowController> controller) {
    if (runGrantFlow() != GrantOutcome::granted) return;
    // Locked anew for each call, so the controller is not kept alive between the two restarts.
    if (auto live = controller.lock()) live->restartAutoAlignTimer();
    if (auto live = controller.lock()) live->restartFolderMonitor();
}

void ScriptInstaller::showInstallError(const std::string& message) {
    AlertDescription alert;
    alert.messageText = platform_.localizer->localizedString("install.error_title");
    alert.informativeText = message;
    alert.style = kAlertStyleWarning;
    alert.buttons = {"OK"};
    platform_.application->activateIgnoringOtherApps(true);
    // The alert has a single button, so its answer carries no information.
    platform_.dialogs->runAlert(alert);
}

}  // namespace quorvel
