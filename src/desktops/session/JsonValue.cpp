/*
 * Turns JSON text into a tree of JsonValue by recursive descent, and looks up members in the
 * finished tree. One cursor moves forward through the text: parse() picks the kind of value from
 * its first character, and array() and object() call parse() again for what they hold. A false
 * from any step ends the whole parse, and document() then drops the half-filled tree.
 */
#include "desktops/session/JsonValue.h"

#include <cstdlib>

#include "platform/Utf8.h"

namespace quorvel::session {
namespace {

// Deep enough for any window tree; a deeper document is refused rather than overflowing the stack.
constexpr int kDeepest = 200;

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Only space may follow the one top-level value, so "1 2" is refused.
    std::optional<JsonValue> document() {
        JsonValue value;
        if (!parse(value, 0)) return std::nullopt;
        skipSpace();
        if (at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }

    // Moves the cursor only on a match, so a caller can try one word after another. Near the end
    // substr gives a shorter piece, which simply doesn't match.
    bool take(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // Depth counts the arrays and objects around the value: the outermost is at 0, and one at 201
    // is refused.
    bool parse(JsonValue& value, int depth) {
        if (depth > kDeepest) return false;
        skipSpace();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        if (c == '{') return object(value, depth);
        if (c == '[') return array(value, depth);
        if (c == '"') {
            value.kind = JsonValue::Kind::string;
            return string(value.text);
        }
        if (take("true")) {
            value.kind = JsonValue::Kind::boolean;
            value.boolean = true;
            return true;
        }
        if (take("false")) {
            value.kind = JsonValue::Kind::boolean;
            return true;
        }
        // A fresh value is already of kind null, so nothing needs setting.
        if (take("null")) return true;
        return number(value);
    }

    // Takes the longest run of characters a number can hold, then lets strtod judge it. For "1-2"
    // strtod stops after the 1, short of the run's end, so the text is refused. An empty run means
    // that no known value starts here.
    bool number(JsonValue& value) {
        const std::size_t start = at_;
        while (at_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos) ++at_;
        if (at_ == start) return false;
        // A copy, because strtod needs a terminating zero and a string_view has none.
        const std::string digits(text_.substr(start, at_ - start));
        char* end = nullptr;
        value.number = std::strtod(digits.c_str(), &end);
        value.kind = JsonValue::Kind::number;
        return end == digits.c_str() + digits.size();
    }

    static void appendUtf8(std::string& out, unsigned long code) {
        if (code < 0x110000) out += encodeUtf8(std::u32string(1, static_cast<char32_t>(code)));
    }

    bool hex4(unsigned long& code) {
        if (at_ + 4 > text_.size()) return false;
        const std::string digits(text_.substr(at_, 4));
        char* end = nullptr;
        code = std::strtoul(digits.c_str(), &end, 16);
        at_ += 4;
        return end == digits.c_str() + 4;
    }

    // Expects the cursor on the opening quote, and leaves it just past the closing one. Text that
    // ends before that quote is refused.
    bool string(std::string& out) {
        ++at_;  // the opening quote
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char escaped = text_[at_++];
            switch (escaped) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    unsigned long code = 0;
                    if (!hex4(code)) return false;
                    // A surrogate pair spells one character beyond the first 65536.
                    if (code >= 0xD800 && code < 0xDC00 && take("\\u")) {
                        unsigned long low = 0;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, code);
                    break;
                }
                default: out += escaped;  // \" \\ \/
            }
        }
        return false;
    }

    bool array(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::array;
        ++at_;
        skipSpace();
        if (take("]")) return true;
        while (true) {
            // The element is parsed in place. Nested arrays grow their own items, not this vector,
            // so the reference stays valid.
            value.items.emplace_back();
            if (!parse(value.items.back(), depth + 1)) return false;
            skipSpace();
            if (take("]")) return true;
            // After a comma another value must follow: in "[1,]" parse() meets the bracket and
            // fails.
            if (!take(",")) return false;
        }
    }

    bool object(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::object;
        ++at_;
        skipSpace();
        if (take("}")) return true;
        while (true) {
            skipSpace();
            // string() skips its first character unseen, so the quote is checked here. This also
            // refuses a comma before the closing brace.
            if (at_ >= text_.size() || text_[at_] != '"') return false;
            std::string name;
            if (!string(name)) return false;
            skipSpace();
            if (!take(":")) return false;
            JsonValue member;
            if (!parse(member, depth + 1)) return false;
            // A repeated name keeps its last value: {"a":1,"a":2} gives 2.
            value.members[name] = std::move(member);
            skipSpace();
            if (take("}")) return true;
            if (!take(",")) return false;
        }
    }

    // A view of the caller's text, which must outlive the parser. The values hold copies, so the
    // tree doesn't depend on it.
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

// The pointer leads into this value's own map, so it is good only while this value lives and keeps
// that member.
const JsonValue* JsonValue::member(const std::string& name) const {
    if (kind != Kind::object) return nullptr;
    const auto it = members.find(name);
    return it == members.end() ? nullptr : &it->second;
}

// The fallback also stands in for a member of another kind, such as "5" in quotes. Fractions are
// cut toward zero: 2.9 gives 2.
long JsonValue::integer(const std::string& name, long fallback) const {
    const JsonValue* value = member(name);
    return value != nullptr && value->kind == Kind::number ? static_cast<long>(value->number) : fallback;
}

// A missing member, one of another kind and an empty string all give the same empty result;
// member() tells them apart.
std::string JsonValue::string(const std::string& name) const {
    const JsonValue* value = member(name);
    return value != nullptr && value->kind == Kind::string ? value->text : std::string();
}

std::optional<JsonValue> parseJson(std::string_view text) { return Parser(text).document(); }

}  // namespace quorvel::session
