#pragma once

#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::finder {

// The MIME name patterns that are not a plain "*.ext" (literal names such as
// "Makefile", "README*", "*~", "*.[1-9]" ...). A name that matches none of
// them gets its type from the "*.ext" patterns alone, and so from the part
// of the name after its first dot: that is what lets name look-ups be
// remembered per suffix.
class NameGlobs {
public:
    // The patterns of the MIME database the process uses: read from the
    // "globs2" files beside its caches, else (slowly) from every type. Read
    // again when those files change.
    static std::shared_ptr<const NameGlobs> installed();

    // Keeps the patterns of `patterns` that are not a plain "*.ext".
    explicit NameGlobs(const std::vector<std::string>& patterns);

    // Whether a non-plain pattern could match this ASCII name, case ignored.
    // Never false for a name some such pattern matches.
    bool mightMatch(std::string_view name) const;

    static bool isPlainSuffixPattern(std::string_view pattern);
    const std::vector<std::string>& patterns() const { return patterns_; }

private:
    // Cheap necessary conditions checked before fnmatch, all lower case.
    struct Filter {
        std::string pattern;
        std::string prefix;          // literal text before the first wildcard
        std::string longestLiteral;  // the longest wildcard-free run
        std::bitset<256> lastBytes;  // what the name's last byte can be
        bool anyLastByte = false;
    };
    static Filter filterFor(const std::string& pattern);

    std::vector<std::string> patterns_;
    std::vector<Filter> filters_;
};

}  // namespace quorvel::finder
