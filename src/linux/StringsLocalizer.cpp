#include "linux/StringsLocalizer.h"

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/StringsTable.h"

namespace quorvel {
namespace {

void loadTable(const std::string& path, Log& log, std::map<std::string, std::string>& into) {
    std::ifstream in(path, std::ios::binary);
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
    for (const auto& [key, value] : table.entries) into[key] = value;
}

}  // namespace

StringsLocalizer::StringsLocalizer(const std::string& resourceFolder, const std::string& language, Log& log) {
    loadTable(resourceFolder + "/en.lproj/Localizable.strings", log, entries_);
    if (language != "en") loadTable(resourceFolder + "/" + language + ".lproj/Localizable.strings", log, entries_);
}

std::string StringsLocalizer::languageFromEnvironment() {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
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
        for (std::size_t start = 0; start <= list.size();) {
            const std::size_t end = std::min(list.find(':', start), list.size());
            const std::string entry = list.substr(start, end - start);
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
    return found == entries_.end() ? key : found->second;
}

}  // namespace quorvel
