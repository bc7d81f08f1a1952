#include "install/ScriptInstaller.h"

#include "engine/FinderScripts.h"
#include "platform/BookmarkService.h"
#include "platform/DefaultsStore.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"

namespace quorvel {

ScriptInstaller::ScriptInstaller(Platform platform) : platform_(std::move(platform)) {}

std::shared_ptr<ScriptInstaller> ScriptInstaller::shared() {
    // Created on first use and kept for the whole run.
    static const std::shared_ptr<ScriptInstaller> instance = std::make_shared<ScriptInstaller>(sharedPlatform());
    return instance;
}

std::optional<std::string> ScriptInstaller::scriptsFolderURL() {
    const auto data = platform_.defaults->dataForKey(bookmarkKey);
    if (!data) return std::nullopt;

    const auto resolved = platform_.bookmarks->resolveBookmark(*data, kBookmarkResolutionWithSecurityScope);
    if (!resolved) {
        platform_.log->log("❌ Could not resolve scripts folder bookmark: " + resolved.error().description);
        platform_.defaults->removeObjectForKey(bookmarkKey);
        return std::nullopt;
    }
    // A stale grant is not renewed: the user grants the folder again.
    if (resolved->isStale) {
        platform_.log->log("⚠️ Scripts folder bookmark is stale, will need re-install");
        platform_.defaults->removeObjectForKey(bookmarkKey);
        return std::nullopt;
    }
    // A grant of any other folder is no grant: scripts may only run from the
    // application's own folder, so writing them elsewhere would fail forever.
    // It is dropped like a stale one, and the next command asks again.
    // Only looked up: the folder is made when it is granted, not on every run.
    const auto expected = platform_.files->urlsForDirectory(StandardDirectory::applicationScripts);
    if (!expected.empty() && FinderScripts::droppingTrailingSlash(expected.front()) !=
                                 FinderScripts::droppingTrailingSlash(resolved->path)) {
        platform_.log->log("⚠️ Scripts folder bookmark names another folder (" + resolved->path +
                           "), will need re-install");
        platform_.defaults->removeObjectForKey(bookmarkKey);
        return std::nullopt;
    }
    // A refusal keeps the grant, so the next call tries again.
    if (!platform_.bookmarks->startAccessingSecurityScopedResource(resolved->path)) {
        platform_.log->log("❌ Could not start security-scoped access to scripts folder");
        return std::nullopt;
    }
    return resolved->path;
}

}  // namespace quorvel
