/*
 * Turns the crumbs of a location bar into one existing local folder, and a folder back into a
 * caption, by way of the user's list of places. The list is read from disk, cut into bookmarks by
 * plain text search rather than an XML parser, and each bookmark's title and address are decoded
 * on their own. The crumb lookup then joins every base folder the first crumb may stand for with
 * the remaining crumbs, and lets the caller's isFolder decide which results exist. Nothing is kept
 * between calls, so the caller holds the places and passes them in.
 */
#include "desktops/session/Breadcrumbs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/Utf8.h"

namespace quorvel::session {
namespace {

// Far more than any list of places; a larger file is not one.
constexpr std::uintmax_t kLargestPlacesFile = 4 * 1024 * 1024;

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

// The value of one hex digit in either case, or -1 for any other character, which percentDecoded
// uses as its test for a valid escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only a "%" followed by two hex digits is decoded: "a%20b" becomes "a b", while "100%" and "%zz"
// stay as they are. The result is raw bytes, so a UTF-8 letter written as two escapes comes out
// whole.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Codes past Unicode's last one, 0x10FFFF, add nothing to the text.
void appendUtf8(std::string& out, unsigned long code) {
    if (code < 0x110000) out += encodeUtf8(std::u32string(1, static_cast<char32_t>(code)));
}

// XML's five named entities and numeric references.
std::string xmlDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An "&" with no ";" anywhere after it is ordinary text and is copied like any other
        // character.
        const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string::npos;
        if (end == std::string::npos) {
            out += text[i];
            continue;
        }
        const std::string name = text.substr(i + 1, end - i - 1);
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            // "&#x41;" and "&#65;" both give "A": the digits start after "#x" in base 16, or after
            // "#" in base 10.
            const bool hex = name[1] == 'x' || name[1] == 'X';
            appendUtf8(out, std::strtoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10));
        } else {
            // An unknown entity is kept whole, with its "&" and ";".
            out += text.substr(i, end - i + 1);
        }
        i = end;
    }
    return out;
}

// The text between the two marks, or "" unless the opening one starts before `until` and the
// closing one starts no later than it. The bound keeps a bookmark without a title from taking the
// title of a later one.
std::string between(const std::string& text, const std::string& open, const std::string& close, std::size_t from,
                     std::size_t until) {
    const std::size_t start = text.find(open, from);
    if (start == std::string::npos || start >= until) return "";
    const std::size_t end = text.find(close, start + open.size());
    if (end == std::string::npos || end > until) return "";
    return text.substr(start + open.size(), end - start - open.size());
}

}  // namespace

std::vector<Place> placesFromXbel(const std::string& xbel) {
    std::vector<Place> places;
    static const std::string open = "<bookmark ";
    // Searching on from at + 1 means a `continue` below still moves to the next bookmark.
    for (std::size_t at = xbel.find(open); at != std::string::npos; at = xbel.find(open, at + 1)) {
        const std::size_t tagEnd = xbel.find('>', at);
        std::size_t end = xbel.find("</bookmark>", at);
        if (tagEnd == std::string::npos || end == std::string::npos) break;
        const std::size_t next = xbel.find(open, at + 1);
        if (next != std::string::npos && next < end) end = next;  // bookmarks don't nest
        const std::string href = xmlDecoded(between(xbel, "href=\"", "\"", at, tagEnd));
        // Three slashes mean a file address without a host, so what follows the first seven
        // characters is an absolute path.
        if (href.rfind("file:///", 0) != 0) continue;
        // The order of decoding matters: the XML layer came off first, in href. The other way
        // round, a "%26" in a folder's name would become "&" and could be read as the start of an
        // entity.
        std::string path = percentDecoded(href.substr(7));
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        places.push_back({xmlDecoded(between(xbel, "<title>", "</title>", tagEnd, end)), path});
    }
    return places;
}

std::vector<Place> readUserPlaces() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask, and the folder
    // under HOME is used instead.
    std::string folder = data != nullptr && data[0] == '/' ? data : std::string(home != nullptr ? home : "") + "/.local/share";
    const std::filesystem::path file = folder + "/user-places.xbel";
    std::error_code failed;
    // The status is that of the entry itself, not of what a link points to, so a symbolic link
    // counts as no regular file and gives no places.
    const auto status = std::filesystem::symlink_status(file, failed);
    if (failed || !std::filesystem::is_regular_file(status)) return {};
    const std::uintmax_t size = std::filesystem::file_size(file, failed);
    if (failed || size > kLargestPlacesFile) return {};
    std::ifstream in(file, std::ios::binary);
    return placesFromXbel(std::string(std::istreambuf_iterator<char>(in), {}));
}

Expected<std::string> pathFromBreadcrumbs(const std::vector<std::string>& crumbs, const std::vector<Place>& places,
                                          const std::string& home,
                                          const std::function<bool(const std::string&)>& isFolder) {
    if (crumbs.empty()) return error("its location bar shows no folder");
    // The path under the base folder. Crumbs "Home", "docs", "a" give "/docs/a", which with a base
    // of "/home/u" makes "/home/u/docs/a".
    std::string below;
    for (std::size_t i = 1; i < crumbs.size(); ++i) {
        const std::string& name = crumbs[i];
        // Each of these would make the joined path lead somewhere other than one level further
        // down per crumb.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
            return error("its location bar shows \u201c" + name + "\u201d, which names no folder");
        }
        below += "/" + name;
    }
    // The root is held as an empty base, so that adding "/etc" gives "/etc" and not "//etc"; it is
    // turned back into "/" where a path would end up empty.
    std::vector<std::string> bases;
    if (crumbs.front() == "/") {
        bases.push_back("");
    } else {
        for (const Place& place : places) {
            if (place.title == crumbs.front()) bases.push_back(place.path == "/" ? "" : place.path);
        }
        // Reached only when no place has this title, so a place called "Home" goes before the home
        // folder.
        if (bases.empty() && crumbs.front() == "Home" && !home.empty()) bases.push_back(home);
    }
    if (bases.empty()) return error("its first crumb, \u201c" + crumbs.front() + "\u201d, names no local place");
    // Being a set, it counts two places with the same title and the same path as one answer; only
    // different existing folders are ambiguous.
    std::set<std::string> found;
    for (const std::string& base : bases) {
        const std::string path = base + below;
        if (isFolder(path.empty() ? "/" : path)) found.insert(path.empty() ? "/" : path);
    }
    if (found.empty()) {
        const std::string shown = bases.front() + below;
        return error("the folder it shows, " + (shown.empty() ? "/" : shown) + ", wasn't found");
    }
    if (found.size() > 1) return error("its first crumb, \u201c" + crumbs.front() + "\u201d, names more than one place");
    return *found.begin();
}

// The first place with exactly this path wins. Otherwise "/home/u/docs" gives "docs"; the root is
// handled apart because nothing follows its last slash.
std::string captionOf(const std::string& folder, const std::vector<Place>& places) {
    for (const Place& place : places) {
        if (place.path == folder) return place.title;
    }
    if (folder == "/") return "/";
    return folder.substr(folder.find_last_of('/') + 1);
}

}  // namespace quorvel::session
