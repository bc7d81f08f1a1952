#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktops/session/Accessibility.h"

namespace quorvel::session {

// What quorvel-atspi is asked and answers, one line each way per field list.
// Fields are separated by tabs; a backslash, tab or line break inside a
// field is written \\, \t or \n, so a title may hold anything.
//   windows PID [location|pathbar]
//       one line per frame: handle, 1 when active, x, y, width, height, then
//       "+" and the folder the named widget shows, "-" and why not, or
//       nothing when no widget is named, then the title
//   folder PID HANDLE TITLE location|pathbar      the folder, one line
//   press PID HANDLE TITLE button NAME | menu MENU ITEM
//   checked PID HANDLE TITLE menu MENU ITEM          "1" when the item is checked now, else "0"
//   watch-title PID HANDLE TITLE                  notes when the title is set from now on
//   await-title PID HANDLE TITLE MILLISECONDS     "1" once it was, "0" when the time ran out
// HANDLE and TITLE name a frame as the last listing did; a frame that is no
// longer so titled is an error, never another window. A long-lived reader
// ends each answer with a line "ok", or "error" and the message.
std::string joinFields(const std::vector<std::string>& fields);
std::vector<std::string> splitFields(std::string_view line);

struct ReaderAnswer {
    std::vector<std::vector<std::string>> lines;
    std::optional<std::string> error;
};

// Answers one request from what the accessibility bus shows now.
ReaderAnswer answerRequest(Accessibility& bus, const std::vector<std::string>& request);

}  // namespace quorvel::session
