// Favourite folders, the timer's favourite set and per-folder sort types.
#include <string>

#include "platform/BookmarkService.h"
#include "platform/DefaultsStore.h"
#include "platform/Log.h"
#include "settings/Settings.h"

namespace quorvel {
namespace {

constexpr const char* kTimerIncludedFavorites = "timerIncludedFavorites";
constexpr const char* kFolderSortTypes = "folderSortTypes";

// The stored dictionary, or nothing when it is absent or holds a non-text value.
std::optional<DefaultsValue::Dictionary> usableFolderSortTypes(const DefaultsStore& defaults) {
    auto dictionary = defaults.dictionaryForKey(kFolderSortTypes);
    if (!dictionary) return std::nullopt;
    for (const auto& [path, value] : *dictionary) {
        if (!value.is<std::string>()) return std::nullopt;
    }
    return dictionary;
}

// The same folder's path written the other way: with a trailing "/" when it
// has none and without when it has one. Finder reports window paths with the
// "/", favourites are stored without it. The root has only one form.
std::optional<std::string> otherFormOfFolderPath(const std::string& path) {
    if (path.empty() || path == "/") return std::nullopt;
    if (path.back() == '/') return path.substr(0, path.size() - 1);
    return path + "/";
}

void storeOrRemove(DefaultsStore& defaults, const std::optional<std::string>& text, const std::string& key) {
    if (text) {
        defaults.setObject(DefaultsValue(*text), key);
    } else {
        defaults.removeObjectForKey(key);
    }
}

}  // namespace

std::string Settings::favoriteBookmarkKey(int slot) { return "favoriteFolder" + std::to_string(slot) + "Bookmark"; }
std::string Settings::favoritePathKey(int slot) { return "favoriteFolder" + std::to_string(slot); }
std::string Settings::favoriteNameKey(int slot) { return "favoriteFolder" + std::to_string(slot) + "Name"; }

void Settings::setFavoriteFolder(int slot, const std::optional<std::string>& folderPath,
                                 const std::optional<std::string>& name) {
    if (!folderPath) {
        clearFavoriteSlot(slot);
        return;
    }
    storeFavoriteFolder(slot, *folderPath, name, BookmarkFailure::removeEarlierBookmark);
}

void Settings::storeFavoriteFolder(int slot, const std::string& folderPath, const std::optional<std::string>& name,
                                   BookmarkFailure onFailure) {
    const std::string bookmarkKey = favoriteBookmarkKey(slot);
    const auto bookmark = platform_.bookmarks->createBookmark(folderPath, kBookmarkCreationWithSecurityScope);
    if (bookmark) {
        defaults_.setObject(DefaultsValue(*bookmark), bookmarkKey);
    } else {
        platform_.log->log("\u274C Erreur cr\u00E9ation bookmark pour favori " + std::to_string(slot) + ": " +
                           bookmark.error().description);
        // A bookmark left from the slot's previous folder would go on deciding
        // the slot's path; without it the new path is used. A stale bookmark
        // being renewed still resolves to this very folder, so it stays.
        if (onFailure == BookmarkFailure::removeEarlierBookmark) defaults_.removeObjectForKey(bookmarkKey);
    }
    defaults_.setObject(DefaultsValue(folderPath), favoritePathKey(slot));
    storeOrRemove(defaults_, name, favoriteNameKey(slot));
}

void Settings::clearFavoriteSlot(int slot) {
    // Only the slot's own keys: its timer membership and its folder's sort
    // type are kept, as they are when a slot is pointed at another folder.
    defaults_.removeObjectForKey(favoriteBookmarkKey(slot));
    defaults_.removeObjectForKey(favoritePathKey(slot));
    defaults_.removeObjectForKey(favoriteNameKey(slot));
}

std::optional<FavoriteFolder> Settings::favoriteFolderPath(int slot) {
    if (const auto data = defaults_.dataForKey(favoriteBookmarkKey(slot))) {
        const auto resolved = platform_.bookmarks->resolveBookmark(*data, kBookmarkResolutionWithSecurityScope);
        if (resolved) {
            const std::string path = resolved->path;
            if (resolved->isStale) {
                platform_.log->log("\u26A0\uFE0F Bookmark p\u00E9rim\u00E9 pour favori " + std::to_string(slot) +
                                   ", recr\u00E9ation...");
                if (const auto name = favoriteFolderName(slot)) {
                    storeFavoriteFolder(slot, path, name, BookmarkFailure::keepEarlierBookmark);
                }
            }
            FavoriteFolder folder{path, nullptr};
            // Only an access that was granted is ended later.
            if (platform_.bookmarks->startAccessingSecurityScopedResource(path)) {
                folder.access = std::make_shared<const FolderAccess>(path, platform_.bookmarks);
            }
            return folder;
        }
        platform_.log->log("\u274C Erreur r\u00E9solution bookmark pour favori " + std::to_string(slot) + ": " +
                           resolved.error().description);
    }
    if (const auto stored = defaults_.stringForKey(favoritePathKey(slot))) return FavoriteFolder{*stored, nullptr};
    return std::nullopt;
}

std::optional<std::string> Settings::favoriteFolderName(int slot) const {
    return defaults_.stringForKey(favoriteNameKey(slot));
}

std::set<std::int64_t> Settings::timerIncludedFavorites() const {
    const auto list = defaults_.arrayForKey(kTimerIncludedFavorites);
    if (!list) return {};
    std::set<std::int64_t> slots;
    for (const auto& element : *list) {
        const auto* number = element.getIf<std::int64_t>();
        if (!number) return {};  // one foreign element makes the whole list unusable
        slots.insert(*number);
    }
    return slots;
}

void Settings::setTimerFavorite(std::int64_t slot, bool included) {
    auto slots = timerIncludedFavorites();
    if (included) {
        slots.insert(slot);
    } else {
        slots.erase(slot);
    }
    DefaultsValue::Array list;
    for (const std::int64_t n : slots) list.emplace_back(n);
    defaults_.setObject(DefaultsValue(std::move(list)), kTimerIncludedFavorites);
}

std::optional<SortType> Settings::sortTypeForFolder(const std::string& path) const {
    const auto dictionary = usableFolderSortTypes(defaults_);
    if (!dictionary) return std::nullopt;
    auto found = dictionary->find(path);
    if (const auto other = otherFormOfFolderPath(path); found == dictionary->end() && other) {
        found = dictionary->find(*other);
    }
    if (found == dictionary->end()) return std::nullopt;
    return SortType::fromRawValue(found->second.as<std::string>());
}

void Settings::setSortTypeForFolder(std::optional<SortType> sortType, const std::string& path) {
    auto dictionary = usableFolderSortTypes(defaults_).value_or(DefaultsValue::Dictionary{});
    // One entry per folder, whichever form of its path named it before.
    if (const auto other = otherFormOfFolderPath(path)) dictionary.erase(*other);
    if (sortType) {
        dictionary[path] = DefaultsValue(std::string(sortType->rawValue()));
    } else {
        dictionary.erase(path);
    }
    defaults_.setObject(DefaultsValue(std::move(dictionary)), kFolderSortTypes);
}

SortType Settings::effectiveSortType(const std::string& path) const {
    return sortTypeForFolder(path).value_or(sortType());
}

bool Settings::anyFolderSortTypeDiffersFromGlobal() const {
    const auto dictionary = usableFolderSortTypes(defaults_);
    if (!dictionary) return false;
    const SortType global = sortType();
    for (const auto& [path, value] : *dictionary) {
        const auto own = SortType::fromRawValue(value.as<std::string>());
        if (own && *own != global) return true;
    }
    return false;
}

std::vector<std::pair<std::string, SortType>> Settings::folderSortTypesDifferingFromGlobal() const {
    std::vector<std::pair<std::string, SortType>> folders;
    const auto dictionary = usableFolderSortTypes(defaults_);
    if (!dictionary) return folders;
    const SortType global = sortType();
    for (const auto& [path, value] : *dictionary) {
        const auto own = SortType::fromRawValue(value.as<std::string>());
        if (own && *own != global) folders.emplace_back(path, *own);
    }
    return folders;
}

}  // namespace quorvel
