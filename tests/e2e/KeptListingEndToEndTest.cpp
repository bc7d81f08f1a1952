// quorvel's long-lived accessibility reader answers a listing again from
// what it keeps while Nemo says nothing that could change it; a window that
// moves to another folder is never answered with its old one, also among
// windows of the same title.

#include <chrono>
#include <set>

#include "NemoSession.h"
#include "desktops/session/ReaderProcess.h"

namespace quorvel::integration {
namespace {

using namespace std::chrono_literals;
using KeptListingEndToEnd = NemoSession;

std::string readerBinary() {
    const std::string app = QUORVEL_BINARY;
    return app.substr(0, app.find_last_of('/')) + "/quorvel-atspi";
}

TEST_F(KeptListingEndToEnd, AWindowThatMovesIsNeverAnsweredWithItsOldFolder) {
    const std::string first = makeFolder("a/Documents");
    const std::string second = makeFolder("b/Documents");
    const std::string window = openNemoWindow(first);
    ASSERT_FALSE(window.empty()) << readFile(path("nemo-3.out"));
    ASSERT_FALSE(openNemoWindow(second).empty());  // two windows titled "Documents"
    const std::string nemo = std::to_string(ownerOf("org.Nemo"));
    session::ReaderProcess reader(readerBinary());
    // The folders the windows show, as the long-lived reader answers them.
    const auto kept = [&] {
        std::set<std::string> folders;
        auto listing = reader.ask({"windows", nemo, "pathbar"}, 10s);
        if (!listing) return std::set<std::string>{"error: " + listing.error().localizedDescription};
        for (const auto& fields : *listing) folders.insert(fields.size() > 6 ? fields[6] : "?");
        return folders;
    };
    // As a reader of its own reads them, from scratch.
    const auto freshly = [&](const std::string& folder) {
        const Finished read = runProgram({readerBinary(), "windows", nemo, "pathbar"});
        return read.out.find("\t+" + folder + "\t") != std::string::npos;
    };
    const std::set<std::string> before{"+" + first, "+" + second};
    ASSERT_TRUE(pollUntil([&] { return kept() == before; }));
    EXPECT_EQ(kept(), before);  // answered again from what the reader keeps

    // The user takes the first window up to its parent, then back; the reader is not asked meanwhile.
    runProgram({"xdotool", "windowactivate", "--sync", window});
    runProgram({"xdotool", "key", "alt+Up"});
    const std::string parent = first.substr(0, first.rfind('/'));
    ASSERT_TRUE(pollUntil([&] { return freshly(parent); }));
    // Asked after a fresh read saw the move, the kept answer has it too.
    EXPECT_EQ(kept(), (std::set<std::string>{"+" + parent, "+" + second}));
    runProgram({"xdotool", "key", "alt+Left"});
    ASSERT_TRUE(pollUntil([&] { return freshly(first); }));
    EXPECT_EQ(kept(), before);
}

}  // namespace
}  // namespace quorvel::integration
