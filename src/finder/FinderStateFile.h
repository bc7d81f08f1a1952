#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "finder/FinderModel.h"
#include "platform/PlatformError.h"

namespace quorvel::finder {

// Where the stand-in keeps its state, and which folder is the desktop.
struct FinderPlaces {
    std::string stateDirectory;  // created 0700 when missing
    std::string desktopFolder;
};

// Receives the one message about a state file that had to be set aside.
using Report = std::function<void(const std::string& message)>;

// One version of the state file. The file is only ever replaced whole, by a
// new file renamed over it, so an equal stamp means the same content.
struct StateFileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;

    friend bool operator==(const StateFileStamp&, const StateFileStamp&) = default;
};

// The model's file, "finder-state.json" in the state directory: JSON, written
// atomically (temporary file, fsync, rename) with mode 0600. A file that
// cannot be read is renamed aside, reported once, and the model starts empty.
class FinderStateFile {
public:
    FinderStateFile(FinderPlaces places, Report report);

    std::string path() const;
    const FinderPlaces& places() const { return places_; }

    // The stored model, or an empty one when there is none or it was set aside.
    // Only a regular file of sane size is read: a FIFO or a device is set aside too.
    FinderModel load() const;
    // The stored model as it is now, without the lock: the file is only ever
    // replaced whole. Nothing when it cannot be read; it is left as it is.
    std::optional<FinderModel> peek() const;
    // Which version of the file is there now, without reading it; nothing
    // when that cannot be told.
    std::optional<StateFileStamp> stamp() const;
    std::optional<PlatformError> save(const FinderModel& model) const;
    // Forgets the state: the next load starts empty.
    std::optional<PlatformError> remove() const;

private:
    std::optional<FinderModel> read(std::string& why) const;

    FinderPlaces places_;
    Report report_;
};

// The model as the state file's JSON text, and back; nothing when the text is
// not a model we wrote (the reason then goes into `why`). Names that are not
// UTF-8 are kept byte for byte.
std::string modelToJson(const FinderModel& model);
std::optional<FinderModel> modelFromJson(const std::string& json, const std::string& desktopFolder, std::string& why);

}  // namespace quorvel::finder
