#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel::integration {

// A fresh temporary home for one test: HOME and the XDG base variables point
// into it, and are put back afterwards.
class TempHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& relative) const { return root_ + "/home/" + relative; }
    std::string home() const { return root_ + "/home"; }
    std::string makeFolder(const std::string& relative) const;
    std::string makeFile(const std::string& relative, const std::string& content = "") const;

    static std::string readFile(const std::string& path);
    static unsigned modeOf(const std::string& path);  // the permission bits

private:
    std::string root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace quorvel::integration
