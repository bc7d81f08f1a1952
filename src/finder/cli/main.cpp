#include <iostream>
#include <string>
#include <vector>

#include "finder/cli/FinderCommand.h"
#include "linux/FinderPlaces.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    quorvel::finder::CommandEnvironment environment;
    environment.places = quorvel::finderPlaces();
    return quorvel::finder::runFinderCommand(args, std::cout, std::cerr, environment);
}
