#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktops/session/Accessibility.h"

namespace quorvel::session {

// What a long-lived reader keeps of one program's windows between requests:
// the last real listing (its frames, titles, active window, places) and each
// folder read since, answered again for as long as the accessibility bus has
// said nothing that could change them. Whatever the program says about a
// frame drops the listing and that frame's folders; whatever it says about a
// widget a folder was read from (or one of its buttons) drops that folder;
// whatever it says about anything else of its own drops everything, since
// it can't be placed. What other programs say is not about these windows.
// The objects are the bus's, compared by identity and held while kept, so
// that a freed one's address is never taken for a new object.
class KeptListing {
public:
    using Object = const void*;
    using Held = std::shared_ptr<const void>;

    // A real listing of the program's windows, the handles indexes into `frames`.
    // `program` is the program's own object, `programChildren` how many
    // windows of every kind it had.
    void listed(unsigned processId, Object application, Object program, std::size_t programChildren,
                std::vector<Held> frames, std::vector<AccessibleWindow> windows);
    // A folder just read from the frame's widget, and the objects it was read from.
    void folderRead(int handle, FolderWidget widget, std::vector<Held> readFrom, Expected<std::string> folder);

    // Something the program of `application` said about `source`;
    // `aboutWindows` for what is said of its windows coming and going.
    void heard(Object source, Object application, bool aboutWindows);
    void forgetAll();

    // The listing, while nothing changed since; nothing when it must be made again.
    std::optional<std::vector<AccessibleWindow>> windows(unsigned processId) const;
    std::optional<Expected<std::string>> folder(int handle, FolderWidget widget) const;
    // Whether the program may be asked if it still has as many windows.
    Object program() const { return windowsKept_ ? program_ : nullptr; }
    std::size_t programChildren() const { return programChildren_; }
    // How many times the program was heard from: a read during which it said
    // something may be torn, and is not kept.
    std::size_t heardSoFar() const { return heard_; }
    // Whether two kept windows have the same title: their places then tell them apart.
    bool titlesRepeat() const;

private:
    struct Folder {
        Object frame;
        FolderWidget widget;
        std::vector<Held> readFrom;
        Expected<std::string> folder;
    };
    Object frameOf(int handle) const;
    void dropFoldersOf(Object frame);

    unsigned processId_ = 0;
    Object application_ = nullptr;
    Object program_ = nullptr;
    std::size_t programChildren_ = 0;
    bool windowsKept_ = false;
    std::size_t heard_ = 0;
    std::vector<Held> frames_;
    std::vector<AccessibleWindow> windows_;
    std::vector<Folder> folders_;
};

}  // namespace quorvel::session
