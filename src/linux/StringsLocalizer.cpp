/*
 * Merges several text tables into one map at construction and answers lookups from that map alone,
 * without reading files again. Later tables overwrite earlier ones key by key, so the loading
 * order decides which text wins. The language is passed in by the caller;
 * languageFromEnvironment() works one out from the process environment.
 */
#include "linux/StringsLocalizer.h"

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/StringsTable.h"

namespace quorvel {
namespace {

constexpr const char* kFileManagerToken = "{file_manager}";

std::string replacedAll(std::string text, const std::string& token, const std::string& by) {
    // The search resumes behind the inserted text, so a name that contains the token itself cannot
    // loop forever.
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size())) {
        text.replace(at, token.size(), by);
    }
    return text;
}

void loadTable(const std::string& path, Log& log, std::map<std::string, std::string>& into,
               const std::optional<std::string>& fileManager = std::nullopt) {
    std::ifstream in(path, std::ios::binary);
    // A missing table is only logged, and texts from tables loaded before it stay in force.
    if (!in) {
        log.log("\u26A0\uFE0F Localisation table missing: " + path);
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const StringsTable table = StringsTable::parse(text.str());
    for (const auto& problem : table.problems) {
        log.log("\u26A0\uFE0F " + path + " line " + std::to_string(problem.line) + ": " + problem.message);
    }
    // A file manager known by another name in this language ("Files" is "Fichiers") has it here.
    std::optional<std::string> name = fileManager;
    if (name) {
        // Only this file's entries are asked, so the name has to be translated in the same table
        // that uses it.
        if (const auto own = table.entries.find("file_manager." + *name); own != table.entries.end()) name = own->second;
    }
    for (const auto& [key, value] : table.entries) {
        into[key] = name ? replacedAll(value, kFileManagerToken, *name) : value;
    }
}

}  // namespace

StringsLocalizer::StringsLocalizer(const std::string& resourceFolder, const std::string& language, Log& log,
                                   const std::optional<std::string>& fileManager) {
    const auto loadLanguage = [&](const std::string& name) {
        const std::string folder = resourceFolder + "/" + name + ".lproj/";
        loadTable(folder + "Localizable.strings", log, entries_);
        loadTable(folder + "Linux.strings", log, entries_);
        if (fileManager) loadTable(folder + "FileManager.strings", log, entries_, fileManager);
    };
    // English goes first so that the chosen language overwrites it. All its tables come before the
    // other language's, so a French text in Localizable.strings also replaces an English one in
    // Linux.strings under the same key.
    loadLanguage("en");
    if (language != "en") loadLanguage(language);
}

std::string StringsLocalizer::languageFromEnvironment() {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (value == nullptr || value[0] == '\0') continue;
        locale = value;
        break;
    }
    // As gettext does: LANGUAGE, a list such as "de:fr:en", comes first
    // unless the locale is C; a list naming no language we have means the
    // untranslated texts, English.
    const bool plainC = locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
    const char* language = std::getenv("LANGUAGE");
    if (!plainC && language != nullptr && language[0] != '\0') {
        std::string list(language);
        // In "de:fr" the first entry ends at 2 and matches nothing; the next starts at 3, ends at
        // the list's size and answers "fr". Limiting `end` to the size turns a missing colon into
        // the end of the list, and `end + 1` then stops the loop.
        for (std::size_t start = 0; start <= list.size();) {
            const std::size_t end = std::min(list.find(':', start), list.size());
            const std::string entry = list.substr(start, end - start);
            // Only the start is compared, so "fr_CA" counts as French.
            if (entry.rfind("fr", 0) == 0) return "fr";
            if (entry.rfind("en", 0) == 0) return "en";
            start = end + 1;
        }
        return "en";
    }
    return locale.rfind("fr", 0) == 0 ? "fr" : "en";
}

std::string StringsLocalizer::localizedString(const std::string& key) const {
    const auto found = entries_.find(key);
    // An unknown key comes back as its own text.
    return found == entries_.end() ? key : found->second;
}

// Unlike localizedString(), takes a fallback, because a bare key such as "keys.ctrl" would be no
// use in a key combination.
std::string StringsLocalizer::word(const std::string& key, const char* fallback) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? fallback : found->second;
}

std::string StringsLocalizer::keyCombinationText(std::uint32_t carbonModifiers, const std::string& keyText) const {
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "+") + part; };
    // The order of these tests is the order shown, whatever the bits' values: control and shift
    // with "G" give "Ctrl+Shift+G".
    if (carbonModifiers & controlKey) add(word("keys.ctrl", "Ctrl"));
    if (carbonModifiers & optionKey) add(word("keys.alt", "Alt"));
    if (carbonModifiers & shiftKey) add(word("keys.shift", "Shift"));
    if (carbonModifiers & cmdKey) add(word("keys.super", "Super"));
    // "Space" is the one key text that is translated; empty text leaves the modifiers alone.
    if (!keyText.empty()) add(keyText == "Space" ? word("keys.space", "Space") : keyText);
    return text;
}

}  // namespace quorvel
