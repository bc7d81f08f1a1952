/*
 * Collects the MIME glob patterns that are not a plain "*.ext" and tells whether a file name could
 * match one of them. installed() finds the MIME folders, compares a signature of their "globs2"
 * files with the one remembered, and builds a new object when it differs. The constructor drops
 * plain and repeated patterns and derives a filter for each one kept. mightMatch() then runs a
 * lower-case copy of the name through those filters and calls fnmatch only for patterns that pass.
 */
#include "finder/NameGlobs.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <algorithm>
#include <mutex>
#include <optional>

namespace quorvel::finder {
namespace {

// ASCII only: names beyond ASCII are never filtered here.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = lower(c);
    return result;
}

// LocateDirectory is needed because locateAll() looks for plain files by default and would find no
// "mime" folder.
QStringList mimeFolders() {
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                     QStandardPaths::LocateDirectory);
}

// What changes when a MIME package is installed or removed: the folders and
// the time and size of each one's "globs2".
std::string globFilesSignature(const QStringList& folders) {
    // A folder whose "globs2" cannot be read by stat still adds its path, so the signature changes
    // when that file appears later as well as when it is rewritten or removed.
    std::string signature;
    for (const QString& folder : folders) {
        const std::string globs = (folder + QStringLiteral("/globs2")).toStdString();
        struct stat info {};
        signature += globs;
        if (::stat(globs.c_str(), &info) == 0) {
            signature += ':' + std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec) + ':' +
                         std::to_string(info.st_size);
        }
        signature += '\n';
    }
    return signature;
}

// The patterns of the "globs2" files ("weight:type:pattern[:flags]") of the
// MIME folders Qt reads. Nothing when Qt could be reading something else: a
// folder without a "globs2", or its own built-in database.
std::optional<std::vector<std::string>> patternsFromGlobFiles(const QStringList& folders) {
    bool hasMainPackage = false;
    std::vector<std::string> patterns;
    for (const QString& folder : folders) {
        if (QFile::exists(folder + QStringLiteral("/packages/freedesktop.org.xml"))) hasMainPackage = true;
        QFile globs(folder + QStringLiteral("/globs2"));
        if (!globs.open(QIODevice::ReadOnly)) return std::nullopt;
        while (!globs.atEnd()) {
            const std::string line = globs.readLine().trimmed().toStdString();
            if (line.empty() || line[0] == '#') continue;
            const auto first = line.find(':');
            const auto second = first == std::string::npos ? first : line.find(':', first + 1);
            if (second == std::string::npos) continue;
            const auto end = line.find(':', second + 1);
            // For "50:text/x-csrc:*.c:cs" the colons are at 2, 14 and 18, so this takes 18 - 14 -
            // 1 = 3 characters from 15, "*.c". Without flags `end` is npos and the rest of the
            // line is the pattern.
            std::string pattern = line.substr(second + 1, end == std::string::npos ? end : end - second - 1);
            if (pattern != "__NOGLOBS__") patterns.push_back(std::move(pattern));
        }
    }
    if (!hasMainPackage) return std::nullopt;
    return patterns;
}

std::vector<std::string> patternsFromEveryType() {
    std::vector<std::string> patterns;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        for (const QString& pattern : type.globPatterns()) patterns.push_back(pattern.toStdString());
    }
    return patterns;
}

bool isWildcard(char c) { return c == '*' || c == '?' || c == '['; }

}  // namespace

std::shared_ptr<const NameGlobs> NameGlobs::installed() {
    static std::mutex mutex;
    static std::shared_ptr<const NameGlobs> current;
    static std::string currentSignature;
    const QStringList folders = mimeFolders();
    // Taken before the pattern files are read. If they change in between, the stored signature is
    // the older one and the next call reads them again; the other order could keep outdated
    // patterns under a current signature.
    std::string signature = globFilesSignature(folders);
    const std::lock_guard lock(mutex);
    if (!current || signature != currentSignature) {
        auto patterns = patternsFromGlobFiles(folders);
        current = std::make_shared<const NameGlobs>(patterns ? *patterns : patternsFromEveryType());
        currentSignature = std::move(signature);
    }
    // Callers share ownership, so an object they still hold outlives its replacement by a later
    // call.
    return current;
}

NameGlobs::NameGlobs(const std::vector<std::string>& patterns) {
    for (const std::string& pattern : patterns) {
        if (isPlainSuffixPattern(pattern)) continue;
        // Several folders can list the same pattern. Skipping repeats spares a second fnmatch and
        // keeps patterns_ and filters_ in step, one filter per pattern.
        if (std::find(patterns_.begin(), patterns_.end(), pattern) != patterns_.end()) continue;
        patterns_.push_back(pattern);
        filters_.push_back(filterFor(pattern));
    }
}

// "*.tar.gz" is plain; "*.", "*.[1-9]" and "README*" are not.
bool NameGlobs::isPlainSuffixPattern(std::string_view pattern) {
    return pattern.size() > 2 && pattern.starts_with("*.") &&
           pattern.find_first_of("*?[]\\", 2) == std::string_view::npos;
}

NameGlobs::Filter NameGlobs::filterFor(const std::string& pattern) {
    Filter filter;
    filter.pattern = pattern;
    // Escapes are not worth reading: such a pattern is always asked about.
    if (pattern.find('\\') != std::string::npos) {
        filter.anyLastByte = true;
        return filter;
    }
    const std::string text = lowered(pattern);
    // "README*" gives the prefix "readme", the same longest literal and any last byte. "*.[1-9]"
    // gives an empty prefix, the literal "." and the last bytes '1' to '9'.
    filter.prefix = text.substr(0, std::min(text.size(), text.find_first_of("*?[")));
    std::string run;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isWildcard(text[i]) || text[i] == ']') {
            if (run.size() > filter.longestLiteral.size()) filter.longestLiteral = run;
            run.clear();
            // Skip over a bracket expression: its text is no literal.
            if (i < text.size() && text[i] == '[') {
                // The search starts two characters on because a "]" directly after "[" is a member
                // of the set, not its end.
                const auto close = text.find(']', i + 2);
                if (close == std::string::npos) break;
                i = close;
            }
        } else {
            run += text[i];
        }
    }
    const char last = text.empty() ? '*' : text.back();
    if (last == '*' || last == '?') {
        filter.anyLastByte = true;
    } else if (last == ']') {
        const auto open = text.rfind('[');
        if (open == std::string::npos || text[open + 1] == '!' || text[open + 1] == '^') {
            filter.anyLastByte = true;
        } else {
            const std::string set = text.substr(open + 1, text.size() - open - 2);
            for (std::size_t i = 0; i < set.size(); ++i) {
                if (i + 2 < set.size() && set[i + 1] == '-') {
                    // The counter is an int so that a range ending at byte 255 still terminates.
                    // Each byte is lowered because mightMatch() tests the last byte of a lowered
                    // name.
                    for (int c = static_cast<unsigned char>(set[i]); c <= static_cast<unsigned char>(set[i + 2]); ++c) {
                        filter.lastBytes.set(static_cast<unsigned char>(lower(static_cast<char>(c))));
                    }
                    i += 2;
                } else {
                    filter.lastBytes.set(static_cast<unsigned char>(set[i]));
                }
            }
        }
    } else {
        filter.lastBytes.set(static_cast<unsigned char>(last));
    }
    return filter;
}

bool NameGlobs::mightMatch(std::string_view name) const {
    if (name.empty()) return false;
    // A file name fits NAME_MAX bytes: lower it on the stack, it is asked for every entry.
    char stack[256];
    std::string heap;
    char* lowerName = stack;
    // A name of 255 bytes still fits with the terminator that fnmatch needs; from 256 bytes on the
    // heap buffer is used.
    if (name.size() >= sizeof stack) {
        heap.resize(name.size());
        lowerName = heap.data();
    }
    for (std::size_t i = 0; i < name.size(); ++i) lowerName[i] = lower(name[i]);
    lowerName[name.size()] = '\0';
    const std::string_view text(lowerName, name.size());
    const auto lastByte = static_cast<unsigned char>(text.back());
    for (const Filter& filter : filters_) {
        // Each test may only reject names the pattern cannot match, or mightMatch() would break
        // its promise. An empty prefix or literal passes every name.
        if (!filter.anyLastByte && !filter.lastBytes.test(lastByte)) continue;
        if (!text.starts_with(filter.prefix)) continue;
        if (text.find(filter.longestLiteral) == std::string_view::npos) continue;
        if (::fnmatch(filter.pattern.c_str(), lowerName, FNM_CASEFOLD) == 0) return true;
    }
    return false;
}

}  // namespace quorvel::finder
