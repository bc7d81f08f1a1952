/*
 * Splits a script's text into tokens in a single pass, stopping at the first error. run looks at
 * the first byte after any blanks and comments and hands over to the scanner for that sort of
 * token, which appends to the shared token list and leaves the read offset just past what it
 * consumed. The line counter moves only in consumeBreak, so whatever steps over a line break has
 * to go through it, or later tokens and errors name the wrong line. A successful list ends with a
 * newline token and an end token.
 */
#include "finder/Lexer.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "finder/TextRules.h"

namespace quorvel::finder {
namespace {

// Only ASCII counts as a letter, so an accented character can't be part of a word and ends up in
// symbol().
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Holds a view of the source, which must outlive the lexer. One object serves one run, since run
// moves the tokens out.
class Lexer {
public:
    explicit Lexer(std::string_view source) : source_(source) {}

    std::variant<std::vector<Token>, ScriptError> run() {
        if (!isValidUtf8(source_)) return fail("The script is not UTF-8 text.", firstInvalidLine());
        // Editors may start UTF-8 text with a byte-order mark.
        if (source_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
        // Each branch either advances at_ or returns an error, so the loop comes to an end.
        while (true) {
            skipBlanksAndComments();
            if (at_ >= source_.size()) break;
            const char c = source_[at_];
            std::optional<ScriptError> error;
            if (c == '\n' || c == '\r') {
                lineBreak();
            } else if (c == '"') {
                error = text();
            } else if (isDigit(c)) {
                error = number();
            } else if (isLetter(c)) {
                word();
            } else {
                error = symbol();
            }
            if (error) return *error;
        }
        // Closes the last statement even when the script has no final line break. Pushed
        // unconditionally, so a script that does end in a break has two newline tokens before the
        // end.
        push(Token::Kind::newline, "", "");
        push(Token::Kind::end, "", "end of script");
        return std::move(tokens_);
    }

private:
    static ScriptError fail(std::string message, int line) {
        return ScriptError{ScriptError::Kind::syntax, line, std::move(message)};
    }

    // Meant for a source already known to be invalid. Cutting at '\n' never splits a valid
    // character, as that byte doesn't occur inside a multi-byte sequence.
    int firstInvalidLine() const {
        int line = 1;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= source_.size(); ++i) {
            if (i == source_.size() || source_[i] == '\n') {
                if (!isValidUtf8(source_.substr(start, i - start))) return line;
                ++line;
                start = i + 1;
            }
        }
        return line;
    }

    void push(Token::Kind kind, std::string text, std::string spelling) {
        Token token;
        token.kind = kind;
        token.line = line_;
        token.text = std::move(text);
        token.spelling = std::move(spelling);
        tokens_.push_back(std::move(token));
    }

    // Consumes one line break, counting CR LF as one.
    void consumeBreak() {
        if (source_[at_] == '\r' && at_ + 1 < source_.size() && source_[at_ + 1] == '\n') ++at_;
        ++at_;
        ++line_;
    }

    // A comment is skipped up to its line break, not through it, so the break still ends the
    // statement. As this runs before each token, "--" never reaches symbol() as two minus signs.
    void skipBlanksAndComments() {
        while (at_ < source_.size()) {
            const char c = source_[at_];
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                ++at_;
            } else if (c == '-' && at_ + 1 < source_.size() && source_[at_ + 1] == '-') {
                while (at_ < source_.size() && source_[at_] != '\n' && source_[at_] != '\r') ++at_;
            } else {
                break;
            }
        }
    }

    void lineBreak() {
        // Consecutive breaks, with blank or comment-only lines between them, yield one token. It
        // is pushed before the break is consumed and so carries the number of the line it ends.
        if (tokens_.empty() || tokens_.back().kind != Token::Kind::newline) push(Token::Kind::newline, "", "end of line");
        consumeBreak();
    }

    std::optional<ScriptError> text() {
        // A literal can span lines; its token and the unterminated error name the line of the
        // opening quote.
        const int startLine = line_;
        std::string value;
        ++at_;
        while (true) {
            if (at_ >= source_.size()) return fail("Expected \u201c\"\u201d but found end of script.", startLine);
            const char c = source_[at_];
            if (c == '"') {
                ++at_;
                break;
            }
            if (c == '\\') {
                if (at_ + 1 >= source_.size()) return fail("Expected \u201c\"\u201d but found end of script.", startLine);
                const char escaped = source_[at_ + 1];
                switch (escaped) {
                    case '\\': value += '\\'; break;
                    case '"': value += '"'; break;
                    case 'n': value += '\n'; break;
                    case 'r': value += '\r'; break;
                    case 't': value += '\t'; break;
                    default: {
                        // Takes in the UTF-8 continuation bytes, so the message shows a whole
                        // character after the backslash.
                        std::size_t end = at_ + 2;
                        while (end < source_.size() && (static_cast<unsigned char>(source_[end]) & 0xC0u) == 0x80u) ++end;
                        return fail("Unknown escape \u201c" + std::string(source_.substr(at_, end - at_)) +
                                        "\u201d in a text literal.",
                                    line_);
                    }
                }
                at_ += 2;
                continue;
            }
            if (c == '\n' || c == '\r') {
                // A raw line break belongs to the text as written.
                const std::size_t before = at_;
                consumeBreak();
                // Copied as it stands: CR LF stays two characters in the value though it counts as
                // one line.
                value += source_.substr(before, at_ - before);
                continue;
            }
            value += c;
            ++at_;
        }
        Token token;
        token.kind = Token::Kind::text;
        token.line = startLine;
        // Must come before value is moved away below. It shows the text with its escapes already
        // resolved.
        token.spelling = "\"" + value + "\"";
        token.text = std::move(value);
        tokens_.push_back(std::move(token));
        return std::nullopt;
    }

    // A sign is never part of the number: "-5" becomes a minus symbol and the integer 5.
    std::optional<ScriptError> number() {
        const std::size_t start = at_;
        bool isReal = false;
        while (at_ < source_.size() && isDigit(source_[at_])) ++at_;
        // The point is taken only with a digit after it; "1." stops before the point and is
        // refused below.
        if (at_ + 1 < source_.size() && source_[at_] == '.' && isDigit(source_[at_ + 1])) {
            isReal = true;
            ++at_;
            while (at_ < source_.size() && isDigit(source_[at_])) ++at_;
        }
        if (at_ < source_.size() && (source_[at_] == 'e' || source_[at_] == 'E')) {
            // Looks ahead without moving at_, so an "e" with no digits behind it stays unread.
            // "2e-3" is read whole, while "2e" fails in the check that follows.
            std::size_t exponent = at_ + 1;
            if (exponent < source_.size() && (source_[exponent] == '+' || source_[exponent] == '-')) ++exponent;
            if (exponent < source_.size() && isDigit(source_[exponent])) {
                isReal = true;
                at_ = exponent;
                while (at_ < source_.size() && isDigit(source_[at_])) ++at_;
            }
        }
        const std::string spelling(source_.substr(start, at_ - start));
        // A number must not run straight into a word or another point: "12ab" is refused at "12a",
        // and "1.2.3" at "1.2.".
        if (at_ < source_.size() && (isLetter(source_[at_]) || isDigit(source_[at_]) || source_[at_] == '.')) {
            return fail("Expected end of line but found \u201c" + spelling + source_[at_] + "\u201d.", line_);
        }
        Token token;
        token.line = line_;
        token.spelling = spelling;
        // from_chars reads the same whatever the process's locale (Qt adopts the user's).
        const char* first = spelling.data();
        const char* last = first + spelling.size();
        if (!isReal) {
            std::int64_t value = 0;
            // The spelling is digits only, so this fails just for values that don't fit:
            // 9223372036854775807 is an integer, 9223372036854775808 goes on as a real.
            if (std::from_chars(first, last, value).ec == std::errc{}) {
                token.kind = Token::Kind::integer;
                token.integer = value;
                tokens_.push_back(std::move(token));
                return std::nullopt;
            }
        }
        // Integers too big for 64 bits become reals, as AppleScript's do.
        token.kind = Token::Kind::real;
        const auto read = std::from_chars(first, last, token.real);
        if (read.ec == std::errc::result_out_of_range && spelling.find("e-") == std::string::npos &&
            spelling.find("E-") == std::string::npos) {
            return fail("The number " + spelling + " is too large.", line_);
        }
        // Too small to tell from zero.
        if (read.ec != std::errc{}) token.real = 0.0;
        if (!std::isfinite(token.real)) return fail("The number " + spelling + " is too large.", line_);
        tokens_.push_back(std::move(token));
        return std::nullopt;
    }

    // The token's text is lower-cased for matching and its spelling keeps the script's own form:
    // "Tell" gives "tell" and "Tell".
    void word() {
        const std::size_t start = at_;
        while (at_ < source_.size() && (isLetter(source_[at_]) || isDigit(source_[at_]))) ++at_;
        std::string spelling(source_.substr(start, at_ - start));
        std::string lower = spelling;
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        push(Token::Kind::word, std::move(lower), std::move(spelling));
    }

    std::optional<ScriptError> symbol() {
        // The first match wins, so "<=" and ">=" must stand before "<" and ">"; otherwise "<="
        // would become two tokens.
        static constexpr std::string_view kSymbols[] = {"<=", ">=", "\u2260", "\u2264", "\u2265", "(", ")",
                                                        "&",  "=",  "<",      ">",      "-",      ","};
        for (const std::string_view s : kSymbols) {
            if (source_.substr(at_, s.size()) == s) {
                push(Token::Kind::symbol, std::string(s), std::string(s));
                at_ += s.size();
                return std::nullopt;
            }
        }
        // Extends to the end of the character, so the message doesn't quote half of a multi-byte
        // one.
        std::size_t end = at_ + 1;
        while (end < source_.size() && (static_cast<unsigned char>(source_[end]) & 0xC0u) == 0x80u) ++end;
        return fail("Unknown character \u201c" + std::string(source_.substr(at_, end - at_)) +
                        "\u201d: it has no meaning in the scripts this Finder understands.",
                    line_);
    }

    std::string_view source_;
    // Byte offset of the next unread character.
    std::size_t at_ = 0;
    // The line at_ is on, counted from 1.
    int line_ = 1;
    std::vector<Token> tokens_;
};

}  // namespace

std::variant<std::vector<Token>, ScriptError> tokenize(std::string_view source) { return Lexer(source).run(); }

}  // namespace quorvel::finder
