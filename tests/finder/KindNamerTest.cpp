// Kinds named on the quick path are exactly what QMimeDatabase answers when
// asked about each file by name, then by content, and folders clean up by
// kind in the same order.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QMimeDatabase>
#include <QMimeType>
#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FinderTestSupport.h"
#include "finder/IconLayout.h"
#include "finder/KindNamer.h"
#include "finder/NameGlobs.h"
#include "finder/TextRules.h"

namespace quorvel::finder::test {
namespace {

// The kind as the plain QMimeDatabase calls give it: folders (links
// followed) are "Folder", other entries are named by name, then by content.
std::string kindAsQtSays(const std::string& folder, const std::string& name) {
    struct stat info {};
    if (::stat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return "Folder";
    QMimeDatabase database;
    QMimeType type = database.mimeTypeForFile(QString::fromUtf8(name), QMimeDatabase::MatchExtension);
    if (type.isDefault()) {
        type = database.mimeTypeForFile(QString::fromUtf8(folder + "/" + name), QMimeDatabase::MatchContent);
    }
    return type.comment().toStdString();
}

// Every entry's kind and the clean-up order match the plain calls.
void expectKindsAndOrderAsQtSays(const std::string& folder) {
    const auto entries = readFolder(folder, ArrangeBy::kind);
    ASSERT_TRUE(entries);
    std::vector<std::pair<std::string, std::string>> expected;  // kind, name
    for (const FolderEntry& entry : *entries) {
        const std::string kind = kindAsQtSays(folder, entry.name);
        EXPECT_EQ(entry.kind, kind) << "for " << entry.name;
        expected.emplace_back(kind, entry.name);
    }
    std::sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) {
        if (const int c = compareNames(NameKey(x.first), NameKey(y.first)); c != 0) return c < 0;
        return compareNames(NameKey(x.second), NameKey(y.second)) < 0;
    });
    std::vector<std::string> expectedOrder;
    for (const auto& [kind, name] : expected) expectedOrder.push_back(name);
    const auto layout = cleanUpLayout(folder, ArrangeBy::kind, GridOrigin::windowTopLeftByRows);
    ASSERT_TRUE(layout);
    EXPECT_EQ(namesOf(*layout), expectedOrder);
}

std::string bytes(const char* data, std::size_t size) { return std::string(data, size); }

// A DTS-HD stream: its second marker may sit anywhere up to 18,729 bytes in,
// past what the database reads of a file, so where it lies shows exactly how
// much is read.
std::string dtsWithMarkerAt(std::size_t offset) {
    std::string content(20000, '\0');
    content.replace(0, 4, bytes("\x7f\xfe\x80\x01", 4));
    content.replace(offset, 4, bytes("\x64\x58\x20\x25", 4));
    return content;
}

std::string textWithNulAt(std::size_t offset) {
    std::string content(300, 'a');
    content[offset] = '\0';
    return content;
}

class Kinds : public TempHome {};

TEST_F(Kinds, EveryUnusualNameContentAndEntryTypeIsNamedAsQtNamesIt) {
    const std::string png = bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const std::string pdf = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    const std::string elf = bytes("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0", 20);
    const std::string shell = "#!/bin/sh\necho hello\n";
    const std::string text = "Some words\nand more words\n";
    const std::string utf16 = bytes("\xff\xfeh\0i\0", 6);
    const struct Case {
        std::string name;
        std::string content;
    } cases[] = {
        // Plain extensions, in any case; "*.C" is a case-sensitive pattern.
        {"notes.txt", text}, {"photo.png", ""}, {"PHOTO.PNG", ""}, {"Song.Mp3", ""}, {"page.html", ""},
        {"x.c", ""}, {"x.C", ""}, {"y.H", ""}, {"y.h", ""}, {"trailing.", text},
        // Several dots: the longest matching suffix wins.
        {"a.tar.gz", ""}, {"a.TAR.GZ", ""}, {"b.gz", ""}, {"a.b.txt", ""}, {"lib.so.1", ""},
        {"lib.so.1.2", ""}, {"lib.so", ""}, {"archive.tar.bz2", ""},
        // Literal and wildcard patterns, and plain suffixes they overlap with.
        {"Makefile", ""}, {"makefile", ""}, {"Makefile.am", ""}, {"README", text}, {"README.txt", ""},
        {"readme.md", ""}, {"core", ""}, {"x~", ""}, {"notes.txt~", ""}, {"foo.1", ""}, {"foo.0", text},
        {"123.vdr", ""}, {"1234.vdr", ""}, {"x.anim5", ""}, {"file,v", ""}, {"x%", ""},
        {"CMakeLists.txt", ""}, {"callgrind.out.42", ""},
        // Names beyond ASCII: Qt folds their case itself.
        {"\u00c9T\u00c9.PNG", ""}, {"r\u00e9sum\u00e9.pdf", ""}, {"\u0130NDEX.HTML", ""}, {"na\u00efve", text},
        // No extension: the content decides.
        {"empty", ""}, {"zeros", std::string(4096, '\0')}, {"plain", text}, {"picture", png},
        {"document", pdf}, {"program", elf}, {"script", shell}, {"wide", utf16},
        {"same picture", png}, {"same zeros", std::string(4096, '\0')},
        // Text is judged by its first 128 bytes; magic by the first 16 KiB.
        {"nul inside", textWithNulAt(127)}, {"nul outside", textWithNulAt(128)},
        {"marker inside", dtsWithMarkerAt(16380)}, {"marker across", dtsWithMarkerAt(16381)},
        {"marker outside", dtsWithMarkerAt(16384)},
    };
    for (const Case& c : cases) makeFile("f/" + c.name, c.content);
    makeFolder("f/sub");
    ASSERT_EQ(::symlink("notes.txt", path("f/link to text").c_str()), 0);
    ASSERT_EQ(::symlink("picture", path("f/link to picture").c_str()), 0);
    ASSERT_EQ(::symlink("photo.png", path("f/link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", path("f/dangling").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", path("f/dangling.png").c_str()), 0);
    ASSERT_EQ(::symlink("sub", path("f/link to sub").c_str()), 0);
    // A FIFO nobody writes to: reading it would wait for ever.
    ASSERT_EQ(::mkfifo(path("f/pipe").c_str(), 0600), 0);

    expectKindsAndOrderAsQtSays(path("f"));

    const auto entries = readFolder(path("f"), ArrangeBy::kind);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), std::size(cases) + 8);
    std::set<std::string> folders;
    for (const FolderEntry& entry : *entries) {
        if (entry.isFolder) folders.insert(entry.name);
    }
    EXPECT_EQ(folders, (std::set<std::string>{"sub", "link to sub"}));
}

// Each installed pattern, as written, in other cases and after more dots, so
// that remembering answers per suffix is checked against the whole database.
TEST_F(Kinds, NamesMadeFromEveryInstalledPatternAreNamedAsQtNamesThem) {
    std::set<std::string> names;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        for (const QString& glob : type.globPatterns()) {
            // A name the pattern matches: "*" and "?" stand for letters, a set for its first member.
            std::string name;
            const std::string pattern = glob.toStdString();
            for (std::size_t i = 0; i < pattern.size(); ++i) {
                if (pattern[i] == '*') {
                    name += "Ab";
                } else if (pattern[i] == '?') {
                    name += 'q';
                } else if (pattern[i] == '[' && pattern.find(']', i) != std::string::npos) {
                    const std::size_t close = pattern.find(']', i);
                    if (close > i + 1) name += pattern[i + 1];
                    i = close;
                } else {
                    name += pattern[i];
                }
            }
            if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos) continue;
            std::string upper = name;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            names.insert({name, upper, "x.y." + name, "Z" + upper});
        }
    }
    ASSERT_GT(names.size(), 1000u);
    for (const std::string& name : names) makeFile("all/" + name);
    expectKindsAndOrderAsQtSays(path("all"));
}

TEST(NameGlobs, InstalledPatternsHoldEveryUnusualPatternQtKnows) {
    const auto installed = NameGlobs::installed();
    const auto lowered = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::set<std::string> known;
    for (const std::string& pattern : installed->patterns()) known.insert(lowered(pattern));
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        for (const QString& glob : type.globPatterns()) {
            const std::string pattern = glob.toStdString();
            if (NameGlobs::isPlainSuffixPattern(pattern)) continue;
            EXPECT_EQ(known.count(lowered(pattern)), 1u) << pattern << " of " << type.name().toStdString();
        }
    }
}

TEST(NameGlobs, OnlyNamesAnUnusualPatternCouldMatchAreSetAside) {
    const NameGlobs globs({"*.[1-9]", "README*", "*~", "[0-9][0-9][0-9].vdr", "Makefile", "*.so.[0-9]*",
                           "*.anim[1-9j]", "*.txt", "*.tar.gz", "*,v"});
    const struct Case {
        const char* name;
        bool setAside;
    } cases[] = {
        {"foo.1", true},        {"foo.0", false},      {"foo.12", false},   {"readme", true},
        {"ReadMe.md", true},    {"xreadme", false},    {"notes~", true},    {"notes", false},
        {"123.vdr", true},      {"12.vdr", false},     {"a23.vdr", false},  {"MAKEFILE", true},
        {"makefile.am", false}, {"libx.so.1.2", true}, {"libx.so", false},  {"a.ANIMJ", true},
        {"a.animk", false},     {"notes.txt", false},  {"a.tar.gz", false}, {"file,v", true},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(globs.mightMatch(c.name), c.setAside) << c.name;
    EXPECT_EQ(globs.patterns().size(), 8u);  // the plain suffixes are not kept
}

}  // namespace
}  // namespace quorvel::finder::test
