#pragma once

#include <optional>
#include <string>

#include "platform/PlatformError.h"

namespace quorvel {

// Whether a replaced file must also survive a crash of the machine.
enum class Durability { flushedToDisk, replacedOnly };

// Replaces the file's whole content: a temporary file in the same folder is
// written and renamed over the target, so a reader sees the old content or
// the new one, never a part. Flushed to disk (file and folder) unless the
// file is rewritten before every use anyway. The file gets the given mode.
// The folder must exist.
std::optional<PlatformError> writeFileAtomically(const std::string& path, const std::string& bytes,
                                                 unsigned mode = 0600,
                                                 Durability durability = Durability::flushedToDisk);

// True when the path is already a regular file of ours (not a link) with
// exactly this mode and these bytes, so that writing it again would change
// nothing. A file that cannot be read counts as different.
bool fileAlreadyHolds(const std::string& path, const std::string& bytes, unsigned mode);

// Removes the temporary files that saves of `path` interrupted by a crash or
// a kill left behind: regular files of ours named as writeFileAtomically
// names them, untouched for a minute (a save in progress is far younger).
// Answers how many were removed.
int removeStaleTemporaries(const std::string& path);

// The text of errno, for error descriptions.
std::string errnoText(int error);

}  // namespace quorvel
