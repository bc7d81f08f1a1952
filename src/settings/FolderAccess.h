#pragma once

#include <memory>
#include <string>

namespace quorvel {

class BookmarkService;

// Holds a folder's security-scoped access open while it lives and ends it,
// once, when it goes. Shared by copying the owning pointer.
class FolderAccess {
public:
    FolderAccess(std::string path, std::shared_ptr<BookmarkService> bookmarks)
        : path_(std::move(path)), bookmarks_(std::move(bookmarks)) {}
    ~FolderAccess();
    FolderAccess(const FolderAccess&) = delete;
    FolderAccess& operator=(const FolderAccess&) = delete;

private:
    std::string path_;
    std::shared_ptr<BookmarkService> bookmarks_;
};

// A favourite's folder as resolved now. The folder stays reachable while any
// copy of this value lives; the access ends with the last copy. `access` is
// empty when the path came from the stored text and no access was started.
struct FavoriteFolder {
    std::string path;
    std::shared_ptr<const FolderAccess> access;
};

}  // namespace quorvel
