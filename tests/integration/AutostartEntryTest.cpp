// The login item's entry as a session reads it: the Exec value must name the
// program byte for byte whatever its path holds, and pass desktop-file-validate.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "TempHome.h"
#include "linux/XdgAutostartLoginItem.h"

namespace quorvel::integration {
namespace {

class AutostartEntry : public TempHome {};

TEST_F(AutostartEntry, ExecQuotesThePathAndDoublesPercentSigns) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/usr/bin/quorvel", R"("/usr/bin/quorvel")"},
        // A single % starts a field code even inside quotes.
        {"/opt/100%/quorvel", R"("/opt/100%%/quorvel")"},
        {"/opt/%f %u/quorvel", R"("/opt/%%f %%u/quorvel")"},
        {"/opt/a b/quorvel", R"("/opt/a b/quorvel")"},
        // " ` $ \ are escaped by a backslash, which the string value doubles.
        {R"(/opt/"q"/`x`/$y/quorvel)", R"("/opt/\\"q\\"/\\`x\\`/\\$y/quorvel")"},
        {R"(/opt/back\slash/quorvel)", R"("/opt/back\\\\slash/quorvel")"},
    };
    for (const auto& [path, exec] : cases) {
        EXPECT_EQ(XdgAutostartLoginItem::quotedExecArgument(path), exec) << path;
    }
}

TEST_F(AutostartEntry, TheEntryStartsTheDesktopFrontEndAndIsValid) {
    XdgAutostartLoginItem item(path("100% sure/bin/quorvel"), "com.quorvel.app");
    ASSERT_FALSE(item.registerApp());
    const std::string text = readFile(item.entryPath());
    EXPECT_NE(text.find("\nExec=\"" + path("100%% sure/bin/quorvel") + "\" --desktop\n"), std::string::npos) << text;
    if (std::system("command -v desktop-file-validate >/dev/null") != 0) GTEST_SKIP() << "desktop-file-validate missing";
    EXPECT_EQ(std::system(("desktop-file-validate '" + item.entryPath() + "'").c_str()), 0) << text;
}

TEST_F(AutostartEntry, TheInstalledProgramIsPreferredToABuildTreeOne) {
    const std::string installed = makeFile("usr/bin/quorvel", "#!/bin/sh\n");
    ::chmod(installed.c_str(), 0755);
    makeFolder("usr/share/quorvel");
    const std::string built = makeFile("build/src/quorvel");
    const std::string missing = path("nowhere/bin/quorvel");

    EXPECT_EQ(XdgAutostartLoginItem::programToStart(built, installed), installed);
    EXPECT_EQ(XdgAutostartLoginItem::programToStart(built, missing), built) << "not installed: the running one";
    EXPECT_EQ(XdgAutostartLoginItem::programToStart(built, ""), built);
    // An installed program that runs starts itself, wherever the default prefix points.
    EXPECT_EQ(XdgAutostartLoginItem::programToStart(installed, missing), installed);
}

}  // namespace
}  // namespace quorvel::integration
