/*
 * Turns a Finder model into compact JSON and back, and moves that text to and from disk. save
 * writes a temporary file and renames it over the state file, so a reader sees either the old text
 * or the new. read treats a missing file as a fresh model and explains through why what it cannot
 * accept; peek stops there, while load sets the bad file aside, reports it and carries on with a
 * fresh model. No lock is taken here: FinderSession holds it around load and save.
 */
#include "finder/FinderStateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <set>
#include <string_view>

#include "xdg/RegularFile.h"
#include "platform/Utf8.h"

namespace quorvel::finder {
namespace {

// modelFromJson accepts only this number, so raising it makes load set existing state files aside.
constexpr int kVersion = 1;
// Far above any real state; a larger file is not ours.
constexpr std::size_t kMaxFileSize = 64 * 1024 * 1024;

std::string s(const QString& text) { return text.toStdString(); }

// Reads back what JsonWriter::name wrote: a plain string, or an object whose single member "bytes"
// is base64. The bytes FF 61, for instance, are stored as /2E= and come back unchanged.
std::optional<std::string> nameFromJson(const QJsonValue& value) {
    if (value.isString()) return s(value.toString());
    const QJsonObject object = value.toObject();
    if (!value.isObject() || object.size() != 1 || !object["bytes"].isString()) return std::nullopt;
    // Without AbortOnBase64DecodingErrors Qt skips invalid characters, and a damaged name would
    // come back as a different one.
    const auto decoded = QByteArray::fromBase64Encoding(object["bytes"].toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return decoded.decoded.toStdString();
}

// A whole number that an int holds.
bool isInt(const QJsonValue& value) {
    if (!value.isDouble()) return false;
    const double number = value.toDouble();
    // toInteger answers 0 for a number that is not whole, so 2.5 compares unequal and is refused;
    // 2147483648 fails the range test. Callers rely on this before they narrow the value to int.
    return number >= INT_MIN && number <= INT_MAX && number == static_cast<double>(value.toInteger());
}

// Fills view as it goes, so after a false result it may be half filled and has to be thrown away.
// It also appends to the positions, so callers pass a fresh view.
bool viewFromJson(const QJsonValue& value, FolderView& view) {
    if (!value.isObject()) return false;
    const QJsonObject object = value.toObject();
    const auto kind = viewFromName(s(object["view"].toString()));
    if (!kind) return false;
    view.view = *kind;
    const QJsonValue arrangement = object["arrangement"];
    if (arrangement.isString()) {
        view.arrangement = arrangeByFromTerm(s(arrangement.toString()));
        if (!view.arrangement) return false;
    } else if (!arrangement.isNull()) {
        // A missing key is undefined in Qt, not null, so it is refused too; the writer puts an
        // explicit null for a view that is not arranged.
        return false;
    }
    if (!object["positions"].isArray()) return false;
    for (const QJsonValue& item : object["positions"].toArray()) {
        const QJsonArray triple = item.toArray();
        // A position is a triple of name, x and y: ["a", 40, 20] is the icon a at x 40, y 20.
        // toArray gives an empty array for any other type, which the size test turns away.
        if (triple.size() != 3 || !isInt(triple[1]) || !isInt(triple[2])) return false;
        const auto name = nameFromJson(triple[0]);
        if (!name) return false;
        view.positions.push_back({*name, static_cast<int>(triple[1].toInteger()), static_cast<int>(triple[2].toInteger())});
    }
    return true;
}

std::string errnoText() { return std::strerror(errno); }

}  // namespace

namespace {

// The state file is written on every change, so its JSON is written
// directly: the same compact text as QJsonDocument's, keys in the same
// (sorted) order, without building a document first.
class JsonWriter {
public:
    std::string text;

    // Expects valid UTF-8, since bytes from 0x20 up are copied unchanged unless they are a quote
    // or a backslash. name checks this before it passes a file name on.
    void string(std::string_view value) {
        text += '"';
        for (const char c : value) {
            // char may be signed, and then a UTF-8 byte such as 0xC3 would be negative and pass
            // for a control character below 0x20.
            const auto byte = static_cast<unsigned char>(c);
            switch (c) {
                case '"': text += "\\\""; break;
                case '\\': text += "\\\\"; break;
                case '\b': text += "\\b"; break;
                case '\f': text += "\\f"; break;
                case '\n': text += "\\n"; break;
                case '\r': text += "\\r"; break;
                case '\t': text += "\\t"; break;
                default:
                    if (byte < 0x20) {
                        static constexpr char kHex[] = "0123456789abcdef";
                        text += "\\u00";
                        // Splits the byte into two hex digits: 0x1F gives 1 and f, so the escape
                        // ends in 001f.
                        text += kHex[byte >> 4];
                        text += kHex[byte & 0xF];
                    } else {
                        text += c;
                    }
            }
        }
        text += '"';
    }

    void key(std::string_view name) {
        string(name);
        text += ':';
    }

    void number(long long value) { text += std::to_string(value); }

    // Folder and file names are bytes on Linux and need not be UTF-8: such a
    // name is kept as {"bytes": base64} so that it comes back exactly.
    void name(const std::string& value) {
        if (isValidUtf8(value)) return string(value);
        const QByteArray bytes(value.data(), static_cast<qsizetype>(value.size()));
        text += "{\"bytes\":";
        string(bytes.toBase64().toStdString());
        text += '}';
    }

    // A view's object; a window's also has its "id" and "target", each
    // member in the sorted order.
    void view(const FolderView& view, const FinderWindow* window = nullptr) {
        text += '{';
        key("arrangement");
        if (view.arrangement) {
            string(termOf(*view.arrangement));
        } else {
            text += "null";
        }
        if (window != nullptr) {
            text += ',';
            key("id");
            number(window->id);
        }
        text += ',';
        key("positions");
        text += '[';
        for (std::size_t i = 0; i < view.positions.size(); ++i) {
            if (i > 0) text += ',';
            const IconPosition& position = view.positions[i];
            text += '[';
            name(position.name);
            text += ',';
            number(position.x);
            text += ',';
            number(position.y);
            text += ']';
        }
        text += ']';
        if (window != nullptr) {
            text += ',';
            key("target");
            name(window->target);
        }
        text += ',';
        key("view");
        string(viewName(view.view));
        text += '}';
    }
};

}  // namespace

// A new key belongs in its alphabetical place to keep the sorted order, and modelFromJson ignores
// it until it is taught to read it.
std::string modelToJson(const FinderModel& model) {
    JsonWriter out;
    out.text += '{';
    out.key("desktop");
    out.view(model.desktopView());
    out.text += ',';
    out.key("desktopFolder");
    out.name(model.desktopFolder());
    out.text += ',';
    out.key("frontmost");
    out.name(model.frontmostApplication());
    out.text += ',';
    out.key("nextWindowId");
    out.number(model.nextWindowId());
    out.text += ',';
    out.key("version");
    out.number(kVersion);
    out.text += ',';
    out.key("windows");
    out.text += '[';
    for (std::size_t i = 0; i < model.windows().size(); ++i) {
        if (i > 0) out.text += ',';
        out.view(model.windows()[i].view, &model.windows()[i]);
    }
    out.text += "]}";
    // text is a member of a local object, so without std::move it would be copied on return.
    return std::move(out.text);
}

// why explains a result of nothing. After a success it still holds the message set for the content
// checks, so look at it only when there is no model.
std::optional<FinderModel> modelFromJson(const std::string& json, const std::string& desktopFolder, std::string& why) {
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        why = "it is not JSON";
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    // A missing or non-numeric version becomes -1 and so counts as unknown.
    if (root["version"].toInt(-1) != kVersion) {
        why = "its version is unknown";
        return std::nullopt;
    }
    // Set once for the checks below, which then just return nothing.
    why = "its content is not a Finder model";
    const auto frontmost = nameFromJson(root["frontmost"]);
    if (!frontmost || !isInt(root["nextWindowId"]) || !root["windows"].isArray()) return std::nullopt;
    FolderView desktop;
    // The desktop view has to be well formed even if it is dropped just after because its folder
    // differs. A missing or malformed folder name counts as different.
    if (!viewFromJson(root["desktop"], desktop)) return std::nullopt;
    // Icon positions belong to the folder they were laid out for.
    if (nameFromJson(root["desktopFolder"]) != desktopFolder) desktop = FolderView{};
    // Window ids run from 1 (0 is the desktop's) and the next one must still fit an int.
    const int nextWindowId = root["nextWindowId"].toInt();
    if (nextWindowId < 1) return std::nullopt;
    std::vector<FinderWindow> windows;
    std::set<int> ids;
    for (const QJsonValue& item : root["windows"].toArray()) {
        FinderWindow w;
        const QJsonObject object = item.toObject();
        const auto target = nameFromJson(object["target"]);
        if (!isInt(object["id"]) || !target || !viewFromJson(item, w.view)) return std::nullopt;
        w.id = static_cast<int>(object["id"].toInteger());
        w.target = *target;
        // INT_MAX is refused because restore computes id + 1. A repeated id is refused because a
        // lookup by id would only ever reach the first of the two windows.
        if (w.id <= 0 || w.id == INT_MAX || w.target.empty() || w.target.front() != '/' || !ids.insert(w.id).second) {
            return std::nullopt;
        }
        windows.push_back(std::move(w));
    }
    FinderModel model(desktopFolder);
    model.restore(*frontmost, nextWindowId, std::move(desktop), std::move(windows));
    return model;
}

FinderStateFile::FinderStateFile(FinderPlaces places, Report report)
    : places_(std::move(places)), report_(std::move(report)) {}

std::string FinderStateFile::path() const { return places_.stateDirectory + "/finder-state.json"; }

std::optional<FinderModel> FinderStateFile::read(std::string& why) const {
    const RegularFileRead read = readRegularFile(path(), kMaxFileSize);
    if (read.status == RegularFileRead::Status::missing) return FinderModel(places_.desktopFolder);
    why = read.problem;
    if (read.status != RegularFileRead::Status::ok) return std::nullopt;
    return modelFromJson(read.bytes, places_.desktopFolder, why);
}

// Leaves a bad file where it is and drops the reason, so the state can be looked at without
// changing anything on disk.
std::optional<FinderModel> FinderStateFile::peek() const {
    std::string why;
    return read(why);
}

// A file that does not exist gives a default stamp; nothing is returned only when stat fails for
// another reason. save puts a new file in place by rename, so device and inode are recorded along
// with size and times.
std::optional<StateFileStamp> FinderStateFile::stamp() const {
    struct stat info {};
    if (::stat(path().c_str(), &info) != 0) {
        if (errno == ENOENT) return StateFileStamp{};
        return std::nullopt;
    }
    const auto nanoseconds = [](const timespec& t) {
        // Joins both parts into one count: 5 s and 7 ns give 5000000007. The cast comes before the
        // multiplication so that it is done in 64 bits.
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
    };
    return StateFileStamp{true,
                          static_cast<std::uint64_t>(info.st_dev),
                          static_cast<std::uint64_t>(info.st_ino),
                          static_cast<std::int64_t>(info.st_size),
                          nanoseconds(info.st_mtim),
                          nanoseconds(info.st_ctim)};
}

FinderModel FinderStateFile::load() const {
    std::string why;
    if (auto model = read(why)) return std::move(*model);

    // A free name, so that an earlier copy set aside in the same second stays.
    const std::string stamp = path() + ".unreadable-" + std::to_string(std::time(nullptr));
    std::string aside = stamp;
    struct stat info {};
    // Tries the plain name, then -2, -3 and so on until lstat finds nothing. lstat does not follow
    // links, so a dangling link also counts as taken; rename would otherwise replace it.
    for (int n = 2; ::lstat(aside.c_str(), &info) == 0; ++n) aside = stamp + "-" + std::to_string(n);
    std::string message = "The Finder state file " + path() + " could not be read (" + why + ")";
    if (::rename(path().c_str(), aside.c_str()) == 0) {
        message += "; it was moved to " + aside;
    } else if (errno == ENOENT) {
        // Another reader holding the shared lock has set it aside and said so.
        return FinderModel(places_.desktopFolder);
    } else {
        message += "; it could not be moved aside (" + errnoText() + ")";
        ::unlink(path().c_str());
    }
    message += ", and Finder starts again with no windows.";
    if (report_) report_(message);
    return FinderModel(places_.desktopFolder);
}

std::optional<PlatformError> FinderStateFile::save(const FinderModel& model) const {
    const std::string text = modelToJson(model);
    // The temporary file sits beside the state file because rename cannot cross file systems.
    // mkstemp fills in the X characters in place, so the string then holds the real name.
    std::string temporary = path() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());  // mode 0600
    if (fd < 0) return PlatformError::withMessage("Could not write the Finder state in " + places_.stateDirectory + ": " + errnoText());
    std::size_t written = 0;
    bool ok = ::fchmod(fd, 0600) == 0;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        // write may take only part of the text, so the loop goes on from written. An interrupted
        // call is repeated, and a result of zero counts as a failure, which keeps the loop from
        // running forever.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) written += static_cast<std::size_t>(n);
    }
    // The data has to reach the disk before the rename; otherwise a crash could leave the state
    // file's name on an empty or partial file.
    ok = ok && ::fsync(fd) == 0;
    const std::string reason = errnoText();
    // close stands first in the condition so that the descriptor is released even after an earlier
    // failure.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path().c_str()) != 0) {
        ::unlink(temporary.c_str());
        return PlatformError::withMessage("Could not write the Finder state file " + path() + ": " + reason);
    }
    // Syncing the directory makes the rename itself last through a crash. This is best effort: the
    // new file is already in place, so a failure here is not reported.
    if (const int dir = ::open(places_.stateDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

std::optional<PlatformError> FinderStateFile::remove() const {
    // A file that is already gone is the wanted result, so ENOENT counts as success.
    if (::unlink(path().c_str()) != 0 && errno != ENOENT) {
        return PlatformError::withMessage("Could not remove the Finder state file " + path() + ": " + errnoText());
    }
    return std::nullopt;
}

}  // namespace quorvel::finder
