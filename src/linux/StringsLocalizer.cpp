#include "linux/StringsLocalizer.h"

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
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == '\0') continue;
        const std::string text(value);
        return text.rfind("fr", 0) == 0 ? "fr" : "en";
    }
    return "en";
}

std::string StringsLocalizer::localizedString(const std::string& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? key : found->second;
}

}  // namespace quorvel
