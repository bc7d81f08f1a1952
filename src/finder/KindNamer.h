#pragma once

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "finder/NameGlobs.h"

namespace quorvel::finder {

// The kind Finder shows for the entries of one folder: folders are "Folder",
// files are named by their MIME type's description, from the name first and
// from the content when the name says nothing. Symbolic links are followed,
// as Finder shows an alias's original; a dangling one is the link itself.
//
// Answers are those of QMimeDatabase asked about each file, only cheaper:
// names are looked up once per suffix when only "*.ext" patterns can match
// them, and contents once per distinct leading bytes.
class KindNamer {
public:
    struct Kind {
        std::string name;
        bool isFolder = false;
    };

    // `folderFd` stays open, and names `folder`, while the namer is used.
    KindNamer(int folderFd, std::string folder,
              std::shared_ptr<const NameGlobs> globs = NameGlobs::installed());

    // The kind of one entry; `direntType` is readdir's d_type for it. Nothing
    // when the entry vanished while we looked.
    std::optional<Kind> kindOf(const char* name, unsigned char direntType);

    // The bytes the MIME database reads from the start of a file to judge it.
    static constexpr std::size_t kContentPeekBytes = 16384;
    // The most bytes of leading contents remembered for one folder.
    static constexpr std::size_t kContentMemoBytes = 8u << 20;

private:
    // Hashes all of a file's leading bytes, quicker than std::hash on 16 KiB.
    struct PeekHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view bytes) const;
    };

    QMimeType typeByName(const char* name);
    QMimeType typeByContent(const char* name, bool isRegular);
    // The file's leading bytes into peek_; false when it can't be read.
    bool readPeek(const char* name);
    const std::string& describe(const QMimeType& type);

    int folderFd_;
    std::string folder_;
    std::shared_ptr<const NameGlobs> globs_;
    QMimeDatabase database_;
    std::unordered_map<std::string, QMimeType> typeBySuffix_;
    std::string peek_;
    std::unordered_map<std::string, QMimeType, PeekHash, std::equal_to<>> typeByPeek_;
    std::size_t peekMemoBytes_ = 0;
    // A type's description is looked up afresh on every call; ask once per type.
    std::map<QString, std::string> descriptions_;
};

}  // namespace quorvel::finder
