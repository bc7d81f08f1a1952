#pragma once

#include <string>

namespace quorvel {

// The folder of the application's resources (the .lproj tables, images):
// "resources" next to the executable, else ../share/quorvel/resources beside
// it, else the source tree's folder the build was made from.
std::string resourceDirectory();

}  // namespace quorvel
