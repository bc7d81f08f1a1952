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
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

namespace quorvel::finder {
namespace {

constexpr int kVersion = 1;

QString q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string s(const QString& text) { return text.toStdString(); }

QJsonObject viewToJson(const FolderView& view) {
    QJsonObject object;
    object["view"] = q(std::string(viewName(view.view)));
    object["arrangement"] = view.arrangement ? QJsonValue(q(std::string(termOf(*view.arrangement)))) : QJsonValue();
    QJsonArray positions;
    for (const IconPosition& position : view.positions) {
        positions.append(QJsonArray{q(position.name), position.x, position.y});
    }
    object["positions"] = positions;
    return object;
}

bool isInt(const QJsonValue& value) {
    return value.isDouble() && value.toDouble() == static_cast<double>(value.toInteger());
}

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
        return false;
    }
    if (!object["positions"].isArray()) return false;
    for (const QJsonValue& item : object["positions"].toArray()) {
        const QJsonArray triple = item.toArray();
        if (triple.size() != 3 || !triple[0].isString() || !isInt(triple[1]) || !isInt(triple[2])) return false;
        view.positions.push_back({s(triple[0].toString()), static_cast<int>(triple[1].toInteger()),
                                  static_cast<int>(triple[2].toInteger())});
    }
    return true;
}

std::string errnoText() { return std::strerror(errno); }

}  // namespace

std::string modelToJson(const FinderModel& model) {
    QJsonObject root;
    root["version"] = kVersion;
    root["frontmost"] = q(model.frontmostApplication());
    root["nextWindowId"] = model.nextWindowId();
    root["desktopFolder"] = q(model.desktopFolder());
    root["desktop"] = viewToJson(model.desktopView());
    QJsonArray windows;
    for (const FinderWindow& w : model.windows()) {
        QJsonObject object = viewToJson(w.view);
        object["id"] = w.id;
        object["target"] = q(w.target);
        windows.append(object);
    }
    root["windows"] = windows;
    return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<FinderModel> modelFromJson(const std::string& json, const std::string& desktopFolder, std::string& why) {
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        why = "it is not JSON";
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    if (root["version"].toInt(-1) != kVersion) {
        why = "its version is unknown";
        return std::nullopt;
    }
    why = "its content is not a Finder model";
    if (!root["frontmost"].isString() || !isInt(root["nextWindowId"]) || !root["windows"].isArray()) return std::nullopt;
    FolderView desktop;
    if (!viewFromJson(root["desktop"], desktop)) return std::nullopt;
    // Icon positions belong to the folder they were laid out for.
    if (s(root["desktopFolder"].toString()) != desktopFolder) desktop = FolderView{};
    std::vector<FinderWindow> windows;
    std::set<int> ids;
    for (const QJsonValue& item : root["windows"].toArray()) {
        FinderWindow w;
        const QJsonObject object = item.toObject();
        if (!isInt(object["id"]) || !object["target"].isString() || !viewFromJson(item, w.view)) return std::nullopt;
        w.id = static_cast<int>(object["id"].toInteger());
        w.target = s(object["target"].toString());
        if (w.id <= 0 || w.target.empty() || w.target.front() != '/' || !ids.insert(w.id).second) return std::nullopt;
        windows.push_back(std::move(w));
    }
    FinderModel model(desktopFolder);
    model.restore(s(root["frontmost"].toString()), static_cast<int>(root["nextWindowId"].toInteger()),
                  std::move(desktop), std::move(windows));
    return model;
}

FinderStateFile::FinderStateFile(FinderPlaces places, Report report)
    : places_(std::move(places)), report_(std::move(report)) {}

std::string FinderStateFile::path() const { return places_.stateDirectory + "/finder-state.json"; }

FinderModel FinderStateFile::load() const {
    std::ifstream in(path(), std::ios::binary);
    if (!in) return FinderModel(places_.desktopFolder);
    std::stringstream content;
    content << in.rdbuf();
    std::string why;
    if (auto model = modelFromJson(content.str(), places_.desktopFolder, why)) return std::move(*model);

    const std::string aside = path() + ".unreadable-" + std::to_string(std::time(nullptr));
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
    std::string temporary = path() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());  // mode 0600
    if (fd < 0) return PlatformError::withMessage("Could not write the Finder state in " + places_.stateDirectory + ": " + errnoText());
    std::size_t written = 0;
    bool ok = ::fchmod(fd, 0600) == 0;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) written += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    const std::string reason = errnoText();
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path().c_str()) != 0) {
        ::unlink(temporary.c_str());
        return PlatformError::withMessage("Could not write the Finder state file " + path() + ": " + reason);
    }
    if (const int dir = ::open(places_.stateDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

std::optional<PlatformError> FinderStateFile::remove() const {
    if (::unlink(path().c_str()) != 0 && errno != ENOENT) {
        return PlatformError::withMessage("Could not remove the Finder state file " + path() + ": " + errnoText());
    }
    return std::nullopt;
}

}  // namespace quorvel::finder
