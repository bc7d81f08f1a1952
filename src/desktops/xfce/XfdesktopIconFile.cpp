/*
 * Turns the text of xfdesktop's positions file into cells and back, and lays the desktop's icons
 * out anew in columns. The path from currentPath gives both the area height, through the file's
 * name, and the text to parse; arrangedCells then builds the new list, which goes back as text
 * through write. The parsing and layout functions touch no file: disk access is left to
 * XfdesktopIconFile.
 */
#include "desktops/xfce/XfdesktopIconFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <regex>
#include <sstream>

namespace quorvel::xfce {
namespace {

constexpr const char* kHeader = "[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n";

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// Digits alone, so a sign or a space is refused; with at most six of them (999999) std::stoi can't
// overflow and throw.
std::optional<int> number(const std::string& text) {
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return std::nullopt;
    return std::stoi(text);
}

}  // namespace

std::vector<IconCell> parseIconCells(const std::string& text) {
    std::vector<IconCell> cells;
    std::istringstream in(text);
    std::string line;
    std::optional<IconCell> group;
    bool hasRow = false;
    bool hasCol = false;
    const auto flush = [&] {
        // A group counts only with both a row and a column, which also drops the version header,
        // read as a group like the others.
        if (group && hasRow && hasCol) cells.push_back(*group);
        group.reset();
        hasRow = hasCol = false;
    };
    while (std::getline(in, line)) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            flush();
            group = IconCell{line.substr(1, line.size() - 2)};
        } else if (group && startsWith(line, "row=")) {
            if (auto row = number(line.substr(4))) group->row = *row, hasRow = true;
        } else if (group && startsWith(line, "col=")) {
            if (auto col = number(line.substr(4))) group->col = *col, hasCol = true;
        }
    }
    // No further header closes the last group.
    flush();
    return cells;
}

std::string iconCellsText(const std::vector<IconCell>& cells) {
    std::string text = kHeader;
    for (const IconCell& cell : cells) {
        text += "\n[" + cell.group + "]\nrow=" + std::to_string(cell.row) + "\ncol=" + std::to_string(cell.col) + "\n";
    }
    return text;
}

int desktopIconSize(std::optional<int> configured) {
    // xfdesktop's size is unsigned and it draws its default for what it can't use.
    if (!configured || *configured <= 0) return kDefaultIconSize;
    return std::min(*configured, kLargestIconSize);
}

// Adding 9 rounds the label width up: for size 48, 921 / 10 gives 92 and the cell is 106, so a
// height of 752 holds 7 rows.
int gridRows(int areaHeight, int iconSize) {
    iconSize = desktopIconSize(iconSize);
    // Label width 1.9 icons, 6 pixels of padding each side, 2 of spacing.
    const int cell = (iconSize * 19 + 9) / 10 + 14;
    // Never 0, since arrangedCells divides by the row count.
    return std::max(1, areaHeight / cell);
}

std::optional<int> areaHeightFromFileName(const std::string& fileName) {
    static const std::regex pattern(R"(icons\.screen\d+-\d+x(\d+)\.rc)");
    std::smatch match;
    if (!std::regex_match(fileName, match, pattern)) return std::nullopt;
    return number(match[1].str());
}

std::vector<IconCell> arrangedCells(const std::vector<IconCell>& current, const std::string& desktopFolder,
                                    const std::vector<std::string>& orderedNames, int rows) {
    // The closing slash keeps a sibling such as "/home/u/Desktop2" from counting as inside
    // "/home/u/Desktop".
    const std::string inside = desktopFolder == "/" ? "/" : desktopFolder + "/";
    std::vector<IconCell> own;
    for (const IconCell& cell : current) {
        if (!startsWith(cell.group, inside)) own.push_back(cell);
    }
    // Column before row, as the icons are filled in; icons sharing a cell keep their order in the
    // file.
    std::stable_sort(own.begin(), own.end(), [](const IconCell& a, const IconCell& b) {
        return a.col != b.col ? a.col < b.col : a.row < b.row;
    });
    std::vector<IconCell> arranged;
    for (const IconCell& cell : own) arranged.push_back({cell.group});
    for (const std::string& name : orderedNames) arranged.push_back({inside + name});
    for (std::size_t i = 0; i < arranged.size(); ++i) {
        // With 7 rows, index 9 lands in row 2 of column 1.
        arranged[i].row = static_cast<int>(i % static_cast<std::size_t>(rows));
        arranged[i].col = static_cast<int>(i / static_cast<std::size_t>(rows));
    }
    return arranged;
}

Expected<std::string> XfdesktopIconFile::currentPath() const {
    const std::string link = configHome_ + "/xfce4/desktop/icons.screen.latest.rc";
    struct stat info {};
    // lstat looks at the link itself, so this error means the link can't be examined, whatever its
    // target.
    if (::lstat(link.c_str(), &info) != 0) {
        return PlatformError::withMessage("xfdesktop has not saved its icon positions yet (" + link + ": " +
                                          std::strerror(errno) + ").");
    }
    return desktops::linkTargetInFolder(link);
}

Expected<std::string> XfdesktopIconFile::read(const std::string& path) const {
    auto text = file(path).read();
    if (!text) return text.error();
    // The outer result carries a read error; an empty inner one means there is no file.
    if (!*text) return PlatformError::withMessage("Can't read xfdesktop's icon positions " + path + ": it is gone.");
    return std::move(**text);
}

std::optional<PlatformError> XfdesktopIconFile::write(const std::string& path, const std::string& text) const {
    return file(path).write(text);
}

// Reads and writes both come through here, so they share one size limit.
desktops::GuardedFile XfdesktopIconFile::file(const std::string& path) {
    return desktops::GuardedFile(path, kMaxIconFileBytes, "xfdesktop's icon positions");
}

}  // namespace quorvel::xfce
