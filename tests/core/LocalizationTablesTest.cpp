/*
 * Checks the translated string tables against the program that uses them. Two lists written by
 * hand, the known keys and the argument kinds of those used as formats, are compared with each
 * language's table, and a scan of the source files adds the keys found there as literals. The
 * format test fills each text with recognisable markers and looks for them in the result. Further
 * tests hold the Linux overlays to the default table and examine the wording of one French title.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "platform/Format.h"
#include "support/TestResources.h"

namespace quorvel {
namespace {

enum Kind { text, integer };

// The keys that are used as formats, with the arguments the code passes.
const std::map<std::string, std::vector<Kind>> kFormats = {
    {"menu.timer_on", {text}},          {"menu.timer_mode", {text}},
    {"menu.timer_favorites_count", {integer}},
    {"menu.sort_by", {text}},           {"menu.favorite", {integer, text}},
    {"menu.delete_favorite", {integer}}, {"menu.hotkey", {text}},
    {"interval.seconds", {integer}},    {"interval.minutes", {integer}},
    {"notify.aligned_by", {text}},      {"notify.error", {text}},
    {"install.error_wrong_folder", {text}}, {"notify.folder_name_not_utf8", {text}},
    {"console.menu.no_item", {text}},   {"console.panel.starting_folder", {text}},
    {"console.panel.type_folder", {text}}, {"console.panel.type_file", {text}},
    {"console.panel.retry", {text}},    {"console.panel.nothing_at", {text}},
    {"console.panel.is_folder", {text}}, {"console.panel.not_folder", {text}},
    {"console.window.not_combination", {text}}, {"console.status.hotkey", {text}},
};

// Every key the system names.
const std::set<std::string> kAllKeys = {
    "about.align_window", "about.copyright", "about.description", "about.global_shortcut", "about.hotkey_unavailable",
    "about.shortcuts",
    "about.title", "about.version", "folder.choose_favorite", "folder.select", "hotkey.cancel",
    "hotkey.instruction", "hotkey.press_keys", "hotkey.reset", "hotkey.save", "hotkey.window_title",
    "install.button_cancel", "install.button_install", "install.error_bookmark", "install.error_no_dir",
    "install.error_title", "install.error_wrong_folder", "install.message", "install.not_installed",
    "install.panel_message", "install.panel_prompt", "install.title", "interval.minutes", "interval.seconds",
    "menu.about", "menu.align_active_window", "menu.align_all", "menu.align_desktop", "menu.align_documents",
    "menu.align_downloads", "menu.auto_align_on_open", "menu.delete_favorite", "menu.favorite",
    "menu.favorite_folders", "menu.favorite_not_set", "menu.folder_sort", "menu.folder_sort_default",
    "menu.hotkey", "menu.hotkey_unavailable", "menu.interval", "menu.launch_at_login", "menu.notifications", "menu.quit", "menu.sort_by",
    "menu.timer_favorites", "menu.timer_favorites_count", "menu.timer_mode", "menu.timer_off", "menu.timer_on",
    "notify.active_window", "notify.align_all", "notify.aligned_by", "notify.alignment_error", "notify.desktop",
    "notify.desktop_windows_aligned", "notify.documents", "notify.downloads", "notify.error",
    "notify.folder_name_not_utf8", "notify.folder_not_found", "notify.no_window", "setup.required_button_setup", "setup.required_message",
    "setup.required_title", "sort.creation_date", "sort.modification_date", "sort.name", "sort.size",
    "sort.type", "timer_mode.active_window", "timer_mode.active_window_or_desktop", "timer_mode.desktop",
    "timer_mode.everything",
    // The terminal front end's own texts.
    "console.alert.choose", "console.alert.press_enter", "console.home.help", "console.home.help_with_hotkey",
    "console.home.no_hotkey", "console.menu.choose", "console.menu.choose_in_submenu", "console.menu.no_item", "console.menu.submenu",
    "console.menu.title",
    "console.panel.is_folder", "console.panel.not_folder", "console.panel.nothing_at", "console.panel.open",
    "console.panel.retry", "console.panel.starting_folder", "console.panel.type_file", "console.panel.type_folder",
    "console.status.hotkey", "console.status.menu", "console.status.quit", "console.window.not_combination",
    "console.window.prompt",
    // The desktop front end's own texts.
    "desktop.hotkey_unavailable", "desktop.hotkey_unavailable_detail",
};

// Every key literal in the core's sources.
std::set<std::string> keysUsedByTheCode() {
    // Group 1 leaves the quotes out, so the set holds bare keys. The search sees literals, not
    // keys put together at run time; kAllKeys is the list that a table must equal.
    const std::regex keyLiteral(
        "\"((?:menu|notify|sort|timer_mode|interval|install|setup|hotkey|about|folder|console|desktop)\\.[a-z_]+)\"");
    std::set<std::string> keys;
    const std::filesystem::path sources = std::filesystem::path(QUORVEL_SOURCE_DIR) / "src";
    // Throws when the directory does not exist, so a wrong source path fails the test instead of
    // yielding an empty set that proves nothing.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h") continue;
        const std::string content = test::readFile(entry.path().string());
        // The iterator refers to content and keyLiteral without copying them, so both must be
        // named objects that outlive the loop.
        for (std::sregex_iterator it(content.begin(), content.end(), keyLiteral), end; it != end; ++it) {
            keys.insert((*it)[1].str());
        }
    }
    return keys;
}

class LocalizationTable : public ::testing::TestWithParam<std::string> {};

TEST_P(LocalizationTable, ParsesCleanlyAndHoldsExactlyTheSystemsKeys) {
    const StringsTable table = test::loadStringsTable(GetParam());
    // front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(table.problems.empty()) << table.problems.front().line << ": " << table.problems.front().message;
    std::set<std::string> present;
    for (const auto& [key, value] : table.entries) {
        present.insert(key);
        EXPECT_FALSE(value.empty()) << key;
    }
    // Equality works both ways: a key the table lacks fails, and so does one left over in it. The
    // next line adds the view of the code, so a literal found in the sources but absent from the
    // table is reported by name.
    EXPECT_EQ(present, kAllKeys);
    for (const std::string& used : keysUsedByTheCode()) EXPECT_TRUE(present.count(used)) << used;
}

TEST_P(LocalizationTable, PlaceholdersMatchTheArgumentsTheCodePasses) {
    const StringsTable table = test::loadStringsTable(GetParam());
    for (const auto& [key, value] : table.entries) {
        SCOPED_TRACE(key);
        const auto format = kFormats.find(key);
        // A key missing from kFormats is taken as plain text, so a new format must be entered
        // there or its placeholder fails here.
        if (format == kFormats.end()) {
            // Shown as it stands: a placeholder would reach the user raw.
            EXPECT_EQ(value.find('%'), std::string::npos);
            continue;
        }
        // Fill each argument with a marker; each must appear once and no
        // placeholder may be left.
        std::vector<FormatArgument> arguments;
        std::vector<std::string> markers;
        for (std::size_t i = 0; i < format->second.size(); ++i) {
            if (format->second[i] == text) {
                markers.push_back("<arg" + std::to_string(i) + ">");
                arguments.emplace_back(markers.back());
            } else {
                // The index keeps the markers of one entry apart. For menu.favorite, which takes
                // an integer and then a text, they become 9170 and <arg1>, so neither can stand in
                // for the other.
                const std::int64_t number = 9170 + static_cast<std::int64_t>(i);
                markers.push_back(std::to_string(number));
                arguments.emplace_back(number);
            }
        }
        const std::string filled = formatString(value, arguments);
        for (const auto& marker : markers) {
            const auto first = filled.find(marker);
            EXPECT_NE(first, std::string::npos) << marker;
            // If the marker was not found, first + 1 wraps round to 0 and the search starts over,
            // again finding nothing, so only the check above fails.
            EXPECT_EQ(filled.find(marker, first + 1), std::string::npos) << marker;
        }
        EXPECT_EQ(filled.find('%'), std::string::npos) << filled;

        // An integer must meet an integer placeholder: "%@" would take it for
        // an object. Passed as text, an integer placeholder refuses it.
        std::vector<FormatArgument> integersAsText;
        for (const auto& argument : arguments) {
            // get_if gives null for a text argument, which is passed on unchanged. For
            // interval.minutes the number 9170 becomes a string: an integer placeholder leaves it
            // out, while %@ would print it and fail the check below.
            const auto* number = std::get_if<std::int64_t>(&argument);
            integersAsText.emplace_back(number ? FormatArgument(std::to_string(*number)) : argument);
        }
        const std::string refused = formatString(value, integersAsText);
        for (std::size_t i = 0; i < format->second.size(); ++i) {
            if (format->second[i] == integer) {
                EXPECT_EQ(refused.find(markers[i]), std::string::npos) << refused;
            }
        }
    }
}

// The placeholders of a text, in order ("%@", "%1$ld", ...).
std::vector<std::string> placeholders(const std::string& text) {
    const std::regex placeholder("%(?:[0-9]+\\$)?(?:@|ld|d)");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) found.push_back(it->str());
    return found;
}

// The Linux tables lay texts over the default table: each key they hold is
// one of its keys (or a key word or a file manager's name of their own), with the same placeholders,
// and on a real desktop nothing they say names Finder or a Mac's key.
TEST_P(LocalizationTable, TheLinuxTablesOverlayTheDefaultKeysWithTheirPlaceholders) {
    const StringsTable base = test::loadStringsTable(GetParam());
    for (const char* name : {"Linux", "FileManager"}) {
        SCOPED_TRACE(name);
        const StringsTable overlay = StringsTable::parse(test::readFile(
            std::string(QUORVEL_RESOURCE_DIR) + "/" + GetParam() + ".lproj/" + name + ".strings"));
        EXPECT_TRUE(overlay.problems.empty());
        // Without this, an overlay that parsed to nothing would pass, since the loop below would
        // have nothing to check.
        EXPECT_FALSE(overlay.entries.empty());
        for (const auto& [key, value] : overlay.entries) {
            SCOPED_TRACE(key);
            EXPECT_FALSE(value.empty());
            // Comes before the branches below, so it covers key words and file manager names as
            // well as ordinary texts.
            for (const char* mac : {"Finder", "\u2318", "\u2325", "\u2303", "\u21E7"}) {
                EXPECT_EQ(value.find(mac), std::string::npos) << value;
            }
            // rfind from position 0 can match only at the start, so this asks for a prefix. The
            // default table has no such keys, which is why they skip the comparison further down.
            if (key.rfind("keys.", 0) == 0) {
                EXPECT_STREQ(name, "Linux");
                EXPECT_EQ(value.find('%'), std::string::npos);
                continue;
            }
            // A file manager's own name in this language.
            if (key.rfind("file_manager.", 0) == 0) {
                EXPECT_STREQ(name, "FileManager");
                EXPECT_EQ(value.find('%'), std::string::npos);
                EXPECT_EQ(value.find("{file_manager}"), std::string::npos);
                continue;
            }
            // Must be fatal, because at() on the next line throws for a key the default table
            // lacks.
            ASSERT_TRUE(base.entries.count(key));
            // The lists are compared in order, so an overlay may not rearrange placeholders even
            // when they are numbered.
            EXPECT_EQ(placeholders(value), placeholders(base.entries.at(key)));
            // Works in both directions: a FileManager text without the token fails, and so does a
            // Linux text that contains it.
            EXPECT_EQ(value.find("{file_manager}") != std::string::npos, std::string(name) == "FileManager");
        }
    }
}

// Each name is also the folder prefix, as in fr.lproj. A language added here has to bring its own
// Linux and FileManager tables, because the overlay test reads both.
INSTANTIATE_TEST_SUITE_P(Languages, LocalizationTable, ::testing::Values("en", "fr"));

// The timer title holds "1 min" as well as "5 min", so the word before the
// interval must not agree in number with it: "toutes les %@" (the table's
// first wording) reads "toutes les 1 min", and "chaque %@" reads "chaque 5 min".
TEST(FrenchTable, TheTimerTitleReadsForOneIntervalAsForMany) {
    const StringsTable table = test::loadStringsTable("fr");
    const std::string format = table.entries.at("menu.timer_on");
    const auto placeholder = format.find("%@");
    ASSERT_NE(placeholder, std::string::npos);
    std::string before = format.substr(0, placeholder);
    while (!before.empty() && before.back() == ' ') before.pop_back();
    // Cuts at a space or an opening bracket, so the last of several words and a lone word in
    // brackets are both found: "(toutes les %@)" gives "les" and "(chaque %@)" gives "chaque".
    // With neither character present, the whole remainder is the word.
    const auto start = before.find_last_of(" (");
    std::string word = before.substr(start == std::string::npos ? 0 : start + 1);
    // tolower is undefined for negative values other than EOF, and the bytes of accented UTF-8
    // letters can be negative as char, hence the cast.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* numbered : {"les", "tous", "toutes", "chaque", "le", "la", "l'", "un", "une", "des", "de"}) {
        EXPECT_NE(word, numbered) << format;
    }
    // Both numbers go through the same title, and everything round the placeholder must stay as it
    // is. The + 2 steps over the two characters of %@.
    for (const std::int64_t minutes : {1, 5}) {
        const std::string interval = formatString(table.entries.at("interval.minutes"), {minutes});
        const std::string title = formatString(format, {interval});
        EXPECT_EQ(title, format.substr(0, placeholder) + interval + format.substr(placeholder + 2));
    }
}

}  // namespace
}  // namespace quorvel
