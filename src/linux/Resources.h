#pragma once

#include <string>

namespace quorvel {

// The folder of the application's resources (the .lproj tables, images),
// found from the running program's own location: "resources" beside it in a
// build tree, else ../share/quorvel in an installed tree (bin/ beside share/).
std::string resourceDirectory();
std::string resourceDirectoryBeside(const std::string& executableFolder);

}  // namespace quorvel
