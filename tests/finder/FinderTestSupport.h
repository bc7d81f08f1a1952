#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "finder/FinderModel.h"
#include "finder/FinderStateFile.h"
#include "finder/Interpreter.h"

namespace quorvel::finder::test {

// A fresh temporary home for one test: HOME and the XDG variables point into
// it (and are put back afterwards), with a Desktop folder. Paths are real paths.
class TempHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    // Creates a folder (and its parents) under the root; answers its path.
    std::string makeFolder(const std::string& relative) const;
    // Creates a file with the content and modification time (seconds before now).
    std::string makeFile(const std::string& relative, const std::string& content = "",
                         std::optional<int> secondsAgo = std::nullopt) const;
    void setModificationTime(const std::string& absolute, int secondsAgo) const;

    FinderPlaces places() const;
    std::string scriptsFolder() const;
    std::string desktop() const { return path("home/Desktop"); }
    std::string root() const { return root_; }

private:
    std::string root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

// Finder in memory, with a sleeper that records instead of waiting.
class MemoryHost : public ScriptHost {
public:
    explicit MemoryHost(std::string desktopFolder) : model(std::move(desktopFolder)) {}
    FinderModel& finder() override { return model; }
    std::optional<std::string> delay(double seconds) override {
        delays.push_back(seconds);
        return std::nullopt;
    }

    ScriptOutcome run(const std::string& source) { return runScript(source, *this); }

    FinderModel model;
    std::vector<double> delays;
};

// The names of the icons in the order of the layout's cells.
std::vector<std::string> namesOf(const std::vector<IconPosition>& icons);
// True when the file system of the path records birth times.
bool recordsBirthTime(const std::string& path);

}  // namespace quorvel::finder::test
