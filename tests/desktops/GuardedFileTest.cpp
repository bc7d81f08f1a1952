// The files the backends read and rewrite (xfdesktop's positions, Nemo's
// layout, Caja's list of opened folders): what a hostile or broken file
// system hands them is refused quickly and nothing outside the folder changes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktops/common/GuardedFile.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::desktops {
namespace {

using ::testing::HasSubstr;

// Both a setting and an expected text: the huge-file case looks for "larger than 4096 bytes", so
// changing this number means changing that string too.
constexpr std::size_t kLimit = 4096;

class GuardedFileTest : public finder::test::TempHome {
protected:
    // Goes round GuardedFile with a plain stream, which follows links, so the tests have an
    // independent view of what is on disk. A missing file reads as an empty string.
    static std::string read(const std::string& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Uses lstat, so a link's own mode is given and not its target's. The mask drops the file type
    // and keeps the permission, setuid, setgid and sticky bits. If lstat fails, the zeroed struct
    // gives 0.
    static unsigned modeOf(const std::string& file) {
        struct stat info {};
        ::lstat(file.c_str(), &info);
        return info.st_mode & 07777;
    }
    GuardedFile guarded(const std::string& relative) { return GuardedFile(path(relative), kLimit, "the test file"); }
};

TEST_F(GuardedFileTest, ARegularFileIsReadAndRewrittenWithItsMode) {
    makeFolder("conf");
    const std::string file = makeFile("conf/layout", "old\n");
    ::chmod(file.c_str(), 0640);
    GuardedFile layout = guarded("conf/layout");

    auto text = layout.read();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, std::optional<std::string>("old\n"));
    // write() hands back an optional error, so an empty result means success, the reverse of
    // read(), which is true when it worked.
    ASSERT_FALSE(layout.write("new\n"));
    EXPECT_EQ(read(file), "new\n");
    // 0640 differs from the 0600 a newly made file gets below, so this shows that the old file's
    // mode was carried over.
    EXPECT_EQ(modeOf(file), 0640u);

    GuardedFile fresh = guarded("conf/fresh");
    auto none = fresh.read();
    ASSERT_TRUE(none);
    // Two layers: the outer result says the read did not fail, the inner optional says there was
    // no file to read.
    EXPECT_FALSE(*none);  // not there yet: nothing, not an error
    ASSERT_FALSE(fresh.write("x"));
    EXPECT_EQ(modeOf(path("conf/fresh")), 0600u);
}

TEST_F(GuardedFileTest, ALinkOutOfTheFolderIsNeitherReadNorWrittenThrough) {
    makeFolder("conf");
    makeFolder("elsewhere");
    // Longer than the "short" written below and well under kLimit, so the size can't be the reason
    // for the refusal, and a write through the link would show in the content.
    const std::string outside = makeFile("elsewhere/precious", std::string(150, 'p'));
    ::chmod(outside.c_str(), 0600);
    ASSERT_EQ(::symlink(outside.c_str(), path("conf/layout").c_str()), 0);
    GuardedFile layout = guarded("conf/layout");

    auto text = layout.read();
    ASSERT_FALSE(text);
    EXPECT_THAT(text.error().description, HasSubstr("it is a link"));
    const auto refused = layout.write("short");
    ASSERT_TRUE(refused);
    EXPECT_THAT(refused->description, HasSubstr("it is a link"));
    EXPECT_EQ(read(outside), std::string(150, 'p'));
    EXPECT_EQ(modeOf(outside), 0600u);
    struct stat info {};
    // lstat looks at the link itself: a refused write must also not have swapped the link for a
    // regular file.
    ASSERT_EQ(::lstat(path("conf/layout").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// Each of these once hung the alignment or took gigabytes; now each is a quick error.
TEST_F(GuardedFileTest, DevicesFifosAndHugeFilesAreRefusedWithoutReadingThem) {
    makeFolder("conf");
    ASSERT_EQ(::mkfifo(path("conf/fifo").c_str(), 0600), 0);
    // /dev/zero never ends, so a read to its end would never return. The expected reason is the
    // link, not the device behind it.
    ASSERT_EQ(::symlink("/dev/zero", path("conf/zero").c_str()), 0);
    {
        const int fd = ::open(path("conf/huge").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 50 * 1024 * 1024), 0);  // sparse: 50 MB that cost nothing to make
        ::close(fd);
    }
    struct Case {
        const char* name;
        const char* why;
    };
    const Case cases[] = {{"conf/fifo", "not a regular file"}, {"conf/zero", "it is a link"},
                          {"conf/huge", "larger than 4096 bytes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = guarded(c.name).read();
        ASSERT_FALSE(text);
        EXPECT_THAT(text.error().description, HasSubstr(c.why));
    }
    EXPECT_TRUE(guarded("conf/fifo").write("x"));  // a FIFO is not replaced either
    struct stat info {};
    ASSERT_EQ(::lstat(path("conf/fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(GuardedFileTest, ALinkNamesAFileOnlyInItsOwnFolder) {
    const std::string folder = makeFolder("conf");
    makeFile("conf/plain");
    struct Case {
        const char* target;
        const char* named;  // nothing when refused
    };
    const Case cases[] = {
        {"icons.screen0-1280x800.rc", "icons.screen0-1280x800.rc"},
        {"SAME/icons.screen0-1280x800.rc", "icons.screen0-1280x800.rc"},
        {"/etc/passwd", nullptr},
        {"../elsewhere.rc", nullptr},
        {"sub/icons.rc", nullptr},
        {"..", nullptr},
    };
    for (const Case& c : cases) {
        std::string target = c.target;
        // The folder's absolute path is known only at run time, so SAME stands for it:
        // "SAME/icons.screen0-1280x800.rc" loses its first four characters and becomes the folder
        // followed by "/icons.screen0-1280x800.rc".
        if (target.rfind("SAME", 0) == 0) target = folder + target.substr(4);
        SCOPED_TRACE(target);
        const std::string link = folder + "/latest.rc";
        ::unlink(link.c_str());
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        // No file of the accepted name is ever made here, so the answer comes from the link's text
        // and does not need the target to exist.
        const auto named = linkTargetInFolder(link);
        if (c.named == nullptr) {
            ASSERT_FALSE(named);
            EXPECT_THAT(named.error().description, HasSubstr("leads outside its folder"));
        } else {
            ASSERT_TRUE(named) << named.error().description;
            EXPECT_EQ(*named, folder + "/" + c.named);
        }
    }
    // A file that is not a link is its own answer.
    EXPECT_EQ(*linkTargetInFolder(folder + "/plain"), folder + "/plain");
}

}  // namespace
}  // namespace quorvel::desktops
