// Result notifications, the About panel and the setup-required alert.
#include "app/AppDelegate.h"
#include "hotkey/ShortcutDisplay.h"
#include "install/ScriptInstaller.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Format.h"
#include "platform/HotKeyService.h"
#include "platform/Localizer.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemServices.h"
#include "settings/Settings.h"

namespace quorvel {
namespace {

const std::string kSuccess = "\u2705 ";
const std::string kFailure = "\u274C ";
const std::string kWarning = "\u26A0\uFE0F ";
using Kind = AlignmentResult::Kind;

}  // namespace

std::string AppDelegate::globalSortTitle() const { return settings_.sortType().title(*platform_.localizer); }

// Null means the caller named no sort. The title then comes from the global sort as it stands at
// the time of the report, not when the alignment began.
std::string AppDelegate::usedSortTitle(std::optional<SortType> used) const {
    return used ? used->title(*platform_.localizer) : globalSortTitle();
}

std::string AppDelegate::alignedByText(const std::string& sortTitle) const {
    return formatString(L("notify.aligned_by"), {sortTitle});
}

std::string AppDelegate::errorText(const std::string& message) const {
    return formatString(L("notify.error"), {message});
}

// The reporters below all post through here, so this one check silences them together. The
// alignments still run, and the alerts further down do not depend on it.
void AppDelegate::postNotification(const std::string& title, const std::string& body) {
    if (!settings_.showNotifications()) return;
    // A fresh identifier each time, so no notification replaces another.
    platform_.notifications->add(NotificationRequest{platform_.system->uuidString(), "Quorvel - " + title, body});
}

// An aligned desktop counts as a success here and still goes under the active window title. Kinds
// without a branch, such as folderNotFound, post nothing.
void AppDelegate::reportFrontWindowResult(const AlignmentResult& result, std::optional<SortType> used) {
    const std::string title = L("notify.active_window");
    if (result.is(Kind::success) || result.is(Kind::desktopAligned)) {
        postNotification(title, kSuccess + alignedByText(usedSortTitle(used)));
    } else if (result.is(Kind::noWindow)) {
        postNotification(title, kWarning + L("notify.no_window"));
    } else if (result.is(Kind::error)) {
        postNotification(title, kFailure + errorText(result.message()));
    }
}

// Here the title tells which target was aligned: success names the active window, desktopAligned
// the desktop. Unlike the reporter above, this one stays silent on noWindow.
void AppDelegate::reportFrontWindowOrDesktopResult(const AlignmentResult& result, std::optional<SortType> used) {
    if (result.is(Kind::success)) {
        postNotification(L("notify.active_window"), kSuccess + alignedByText(usedSortTitle(used)));
    } else if (result.is(Kind::desktopAligned)) {
        postNotification(L("notify.desktop"), kSuccess + alignedByText(usedSortTitle(used)));
    } else if (result.is(Kind::error)) {
        postNotification(L("notify.active_window"), kFailure + errorText(result.message()));
    }
}

// There is no sort parameter, so a success is always described by the global sort. Every other
// kind gives the same general failure text, without the result's own message.
void AppDelegate::reportDesktopResult(const AlignmentResult& result) {
    postNotification(L("notify.desktop"), result.is(Kind::success) ? kSuccess + alignedByText(globalSortTitle())
                                                             : kFailure + L("notify.alignment_error"));
}

// The success text names no sort, because one run can use several: alignTimerEverything passes the
// folders' own sorts along when they differ from the global one.
void AppDelegate::reportAlignAllResult(const AlignmentResult& result) {
    postNotification(L("notify.align_all"), result.is(Kind::success) ? kSuccess + L("notify.desktop_windows_aligned")
                                                               : kFailure + L("notify.alignment_error"));
}

// The caller passes the sort it used, so a folder with a sort of its own is not reported under the
// global one. The closing else gives every remaining kind a notification, so no result passes
// silently while notifications are on.
void AppDelegate::reportFolderResult(const AlignmentResult& result, const std::string& title, SortType sortType) {
    if (result.is(Kind::success)) {
        postNotification(title, kSuccess + alignedByText(sortType.title(*platform_.localizer)));
    } else if (result.is(Kind::folderNotFound)) {
        postNotification(title, kFailure + L("notify.folder_not_found"));
    } else if (result.is(Kind::unusableFolderName)) {
        postNotification(title, kFailure + formatString(L("notify.folder_name_not_utf8"), {result.message()}));
    } else {
        postNotification(title, kFailure + L("notify.alignment_error"));
    }
}

void AppDelegate::showAbout() { showAboutPanel(); }

void AppDelegate::showAboutPanel() {
    AlertDescription alert;
    alert.messageText = L("about.title");
    // Where no global key can work, About names the way that does.
    const bool hotKeyWorks = !platform_.hotKeys || platform_.hotKeys->globalHotKeyAvailable();
    // A null hotKeys counts as working, so the shortcut is shown. Only a service that reports no
    // global key leads to the other text.
    const std::string globalShortcut =
        hotKeyWorks ? displayedHotKey(*platform_.localizer, settings_) + " " + L("about.align_window")
                    : L("about.hotkey_unavailable");
    // The sort lines name Option-Command and a digit, written as the desktop writes keys.
    const auto sortLine = [this](const char* digit, const char* key) {
        // Each piece begins with its own line break, so the five calls below can be joined
        // directly after the heading.
        return "\n" + platform_.localizer->keyCombinationText(optionKey | cmdKey, digit) + " " + L(key);
    };
    alert.informativeText = L("about.version") + "\n\n" + L("about.description") + "\n\n" +
                            L("about.global_shortcut") + "\n" + globalShortcut + "\n\n" + L("about.shortcuts") +
                            sortLine("1", "sort.name") + sortLine("2", "sort.type") +
                            sortLine("3", "sort.modification_date") + sortLine("4", "sort.creation_date") +
                            sortLine("5", "sort.size") + "\n\n" + L("about.copyright");
    alert.style = kAlertStyleInformational;
    alert.buttons = {"OK"};
    // runAlert returns only with an answer, so the application is brought forward before the call.
    platform_.application->activateIgnoringOtherApps(true);
    platform_.dialogs->runAlert(alert);
}

void AppDelegate::showSetupRequiredAlert() {
    AlertDescription alert;
    alert.messageText = L("setup.required_title");
    alert.informativeText = L("setup.required_message");
    alert.style = kAlertStyleWarning;
    alert.buttons = {L("setup.required_button_setup"), L("install.button_cancel")};
    platform_.application->activateIgnoringOtherApps(true);
    // The setup button is first in the list, which is what this test relies on; reordering the
    // buttons would make Cancel start the installation. The console's runAlert falls back to the
    // last button when it gets no answer, which here is Cancel.
    if (platform_.dialogs->runAlert(alert) == kAlertFirstButtonReturn) {
        installer_.runInstallPanel(weak_from_this());
    }
}

}  // namespace quorvel
