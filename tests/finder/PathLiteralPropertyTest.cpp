// Random folder paths spliced into the folder scripts: the literal the
// interpreter reads back is exactly the path, and the match line matches the
// window it is meant to match.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <variant>

#include "FinderTestSupport.h"
#include "engine/FinderScripts.h"
#include "finder/Parser.h"

namespace quorvel::finder::test {
namespace {

class RandomPaths {
public:
    explicit RandomPaths(std::uint32_t seed) : random_(seed) {}

    // One folder name of at most `maxBytes` bytes, never "." or "..".
    std::string component(std::size_t maxBytes, bool veryLong) {
        static const std::vector<std::string> pieces{
            "a", "Z", "0", "9", " ", "\"", "\\", "\n", "\t", "\r", "\u00e9", "\u65e5\u672c", "\U0001F600",
            "|||", "--", "end tell", "\\\"", "\"\\", "'", "(", ")", "&", "\u00ac", "\u00a0", "\\n"};
        const std::size_t count = veryLong ? pick(40, 120) : pick(1, 12);
        std::string name;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& piece = pieces[pick(0, pieces.size() - 1)];
            if (name.size() + piece.size() > maxBytes) break;
            name += piece;
        }
        return name.empty() ? "x" : name;
    }

    // A relative path of a few components.
    std::string relative(std::size_t maxComponentBytes) {
        const bool veryLong = pick(0, 9) == 0;
        std::string path;
        const std::size_t depth = pick(1, 4);
        for (std::size_t i = 0; i < depth; ++i) path += "/" + component(maxComponentBytes, veryLong);
        return path;
    }

    std::size_t pick(std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random_);
    }

private:
    std::mt19937 random_;
};

// The text literal at the end of a chain of statement indices.
const Stmt& statementAt(const Block& block, std::initializer_list<std::size_t> indices) {
    const Block* current = &block;
    const Stmt* stmt = nullptr;
    for (const std::size_t index : indices) {
        stmt = current->at(index).get();
        current = &stmt->body;
    }
    return *stmt;
}

TEST(PathLiterals, TheOpenFolderScriptReadsBackEveryPathExactly) {
    RandomPaths paths(20240611);
    for (int i = 0; i < 3000; ++i) {
        std::string path = paths.relative(4000);
        const std::size_t slashes = paths.pick(0, 2);
        path.append(slashes, '/');
        SCOPED_TRACE(::testing::Message() << "path #" << i << ": " << path);

        auto parsed = parseScript(FinderScripts::openFolderScript(path, "name"));
        ASSERT_TRUE(std::holds_alternative<Program>(parsed)) << std::get<ScriptError>(parsed).describe();
        const Program& program = std::get<Program>(parsed);

        // open (POSIX file "<open path>" as alias)
        const Stmt& open = statementAt(program.body, {0, 1});
        ASSERT_EQ(open.kind, Stmt::Kind::open);
        const Expr& file = *open.args.at(0)->args.at(0);
        ASSERT_EQ(file.kind, Expr::Kind::posixFile);
        EXPECT_EQ(file.args.at(0)->text, path);

        // if winPath is "<match path>" then
        const Stmt& match = statementAt(program.body, {0, 4, 0, 2});
        ASSERT_EQ(match.kind, Stmt::Kind::ifElse);
        EXPECT_EQ(match.args.at(0)->args.at(1)->text, FinderScripts::droppingTrailingSlash(path));
    }
}

class PathMatches : public TempHome {};

TEST_F(PathMatches, TheMatchLineFindsTheWindowOfEveryRandomFolder) {
    RandomPaths paths(7);
    const std::string other = makeFolder("other");
    for (int i = 0; i < 300; ++i) {
        const std::string folder = root() + "/r" + std::to_string(i) + paths.relative(255);
        std::filesystem::create_directories(folder);
        const std::size_t slashes = paths.pick(0, 2);
        const std::string given = folder + std::string(slashes, '/');
        SCOPED_TRACE(::testing::Message() << "folder #" << i << ": " << given);

        MemoryHost host(desktop());
        ASSERT_TRUE(host.model.openFolder(folder));
        ASSERT_TRUE(host.model.openFolder(other));  // the folder's window is not the front one
        const ScriptOutcome outcome =
            host.run(FinderScripts::openedFolderScript(FinderScripts::droppingTrailingSlash(given), "size"));
        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        EXPECT_EQ(outcome.result, "OK");
        // One trailing "/" is dropped on both sides; a second one is kept on
        // ours and so matches nothing.
        const FinderWindow& window = host.model.windows().back();
        ASSERT_EQ(window.target, folder);
        EXPECT_EQ(window.view.arrangement.has_value(), slashes < 2);
        EXPECT_FALSE(host.model.windows().front().view.arrangement);

        // The open-folder script compares with the very same line.
        const std::string opened = FinderScripts::openFolderScript(given, "size");
        const std::string matchLine =
            "if winPath is \"" + FinderScripts::appleScriptEscaped(FinderScripts::droppingTrailingSlash(given)) + "\" then";
        EXPECT_NE(opened.find(matchLine), std::string::npos);
    }
}

}  // namespace
}  // namespace quorvel::finder::test
