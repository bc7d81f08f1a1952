#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "desktops/session/Accessibility.h"
#include "desktops/session/KeptListing.h"

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiEventListener AtspiEventListener;

namespace quorvel::session {

// A reference to a bus object that a kept listing holds.
KeptListing::Held heldObject(AtspiAccessible* object);

// The accessibility bus through libatspi, connected for this object's life.
// libatspi keeps one connection for the whole process and is not made for
// threads: one object exists at a time (a second one waits for the first to
// go), and libatspi's events are handled on a main context of our own. Its
// cache of children and states is not trusted: before each read the bits
// that can be stale are cleared on the program and its windows only, and the
// widgets found in a window are kept for the object's life, their text read
// afresh each time.
class AtspiAccessibility final : public Accessibility {
public:
    AtspiAccessibility();
    ~AtspiAccessibility() override;
    AtspiAccessibility(const AtspiAccessibility&) = delete;
    AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

    Expected<std::vector<AccessibleWindow>> windowsOf(unsigned processId) override;
    Expected<std::string> folderShown(int handle, FolderWidget widget) override;
    std::optional<PlatformError> press(int handle, const Control& control) override;
    Expected<bool> isChecked(int handle, const Control& control) override;
    std::optional<PlatformError> watchTitle(int handle) override;
    bool awaitTitle(int handle, std::chrono::milliseconds bound) override;

    // Listens for titles being set from now on, so that a program has
    // learnt of the listener well before a title is watched.
    void listenForTitles();

    // Listens from now on for what the programs say of their windows and the
    // widgets a folder is read from, and answers a listing, and the folders
    // read since, from what it keeps for as long as nothing was said that
    // could change them (KeptListing). Before answering from it, the program
    // is asked one question: what it said before answering has reached us
    // by then.
    void listenForChanges();

    // Handles what the bus sends (the cache's updates) until the file
    // descriptor has something to read or is closed: a long-lived reader
    // waits here between requests.
    void waitForInput(int fd);

private:
    // The kept listing, after the one question to the program; nothing when it must be made again.
    std::optional<std::vector<AccessibleWindow>> keptWindows(unsigned processId);
    void keep(unsigned processId, AtspiAccessible* program, std::size_t programChildren,
              const std::vector<AccessibleWindow>& windows);
    void stopListeningForChanges();
    void handlePending();
    AtspiAccessible* frame(int handle) const;
    AtspiAccessible* widget(AtspiAccessible* frame, const std::string& kind);
    AtspiAccessible* foundWidget(AtspiAccessible* frame, const std::string& kind);
    // Lets go of a widget found earlier, so that the next use looks for it afresh.
    void forgetWidget(AtspiAccessible* frame, const std::string& kind);
    Expected<std::string> readFolder(AtspiAccessible* frame, FolderWidget kind);
    // The folder a Dolphin pane's breadcrumbs show (AtspiDolphinPanes.cpp).
    Expected<std::string> readPaneFolder(AtspiAccessible* frame, bool right);
    // A Dolphin pane's location bar; null when the window shows no such pane.
    AtspiAccessible* paneNavigator(AtspiAccessible* frame, bool right);
    void walkPanes(AtspiAccessible* frame);
    // Whether a window found with one pane shows one still, told without walking it again.
    bool stillOnePane(AtspiAccessible* frame);
    struct OnePane {
        AtspiAccessible* splitter;             // what holds the panes' location bars
        int children;                          // how many it held
        std::vector<AtspiAccessible*> hidden;  // the "Edit mode" boxes under it but the shown one's
    };
    std::map<AtspiAccessible*, OnePane>::iterator dropOnePane(std::map<AtspiAccessible*, OnePane>::iterator it);

    std::unique_lock<std::mutex> guard_;
    bool connected_ = false;
    std::vector<AtspiAccessible*> frames_;  // the last listing; a handle is an index
    std::map<std::pair<AtspiAccessible*, std::string>, AtspiAccessible*> widgets_;  // found once per frame
    std::map<AtspiAccessible*, OnePane> onePane_;  // Dolphin windows found with one pane, by frame
    AtspiEventListener* titles_ = nullptr;
    std::set<AtspiAccessible*> watched_;    // frames whose title is watched
    std::set<AtspiAccessible*> retitled_;   // of those, the ones whose title was set since
    AtspiEventListener* changes_ = nullptr;
    KeptListing kept_;
    AtspiAccessible* program_ = nullptr;    // the program the kept listing is of
    std::vector<KeptListing::Held> readFrom_;  // what the last folder was read from
};

}  // namespace quorvel::session
