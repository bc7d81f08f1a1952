/*
 * Ends the held folder access, unless the bookmark service pointer is empty.
 */
#include "settings/FolderAccess.h"

#include "platform/BookmarkService.h"

namespace quorvel {

FolderAccess::~FolderAccess() {
    if (bookmarks_) bookmarks_->stopAccessingSecurityScopedResource(path_);
}

}  // namespace quorvel
