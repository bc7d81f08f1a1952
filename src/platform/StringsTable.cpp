/*
 * Turns .strings text into a key-to-text map in one forward pass, using a cursor and a line
 * counter that the helpers share. The run loop alternates between skipping to the next entry and
 * reading it, and a failed read rewinds both before moving on. Reading helpers that fail fill an
 * error text and return false or nothing, and the loop pairs that text with the entry's first
 * line.
 */
#include "platform/StringsTable.h"

#include <cstddef>
#include <optional>

namespace quorvel {
namespace {

// Holds the text by reference, so the text must outlive the parser. Each parser is good for one
// run, since the cursor is not reset.
class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {
        if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;  // a byte-order mark
    }

    StringsTable run() {
        StringsTable table;
        while (skipBlanksAndComments(table)) {
            const std::size_t entryStart = at_;
            const int entryLine = line_;
            std::string error;
            if (!readEntry(table, error)) {
                // Resume on the line after the one the entry started on.
                table.problems.push_back({entryLine, error});
                // A failed read may have crossed several lines, for instance through an unclosed
                // quote, so cursor and line go back together. An entry never starts on a blank or
                // newline, so skipping its line always moves forward and the loop ends.
                at_ = entryStart;
                line_ = entryLine;
                skipRestOfLine();
            }
        }
        return table;
    }

private:
    bool atEnd() const { return at_ >= text_.size(); }
    char peek() const { return text_[at_]; }
    void advance() {
        // Lines are counted only here, so code that moves the cursor past a possible newline has
        // to come through this method.
        if (text_[at_] == '\n') ++line_;
        ++at_;
    }

    // Returns false at the end of the text.
    bool skipBlanksAndComments(StringsTable& table) {
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                advance();
            } else if (text_.compare(at_, 2, "//") == 0) {
                skipRestOfLine();
            } else if (text_.compare(at_, 2, "/*") == 0) {
                const int startLine = line_;
                const std::size_t close = text_.find("*/", at_ + 2);
                if (close == std::string::npos) {
                    table.problems.push_back({startLine, "unterminated comment"});
                    while (!atEnd()) advance();
                    return false;
                }
                while (at_ < close + 2) advance();
            } else {
                return true;
            }
        }
        return false;
    }

    void skipInlineBlanks() {
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                advance();
            } else if (text_.compare(at_, 2, "/*") == 0) {
                const std::size_t close = text_.find("*/", at_ + 2);
                // The cursor stays on the slash, so the caller's next check fails and the entry is
                // reported.
                if (close == std::string::npos) return;
                while (at_ < close + 2) advance();
            } else {
                return;
            }
        }
    }

    // Stops in front of the newline, which the next blank skipping then consumes and counts.
    void skipRestOfLine() {
        while (!atEnd() && peek() != '\n') advance();
    }

    std::optional<std::string> readQuoted(std::string& error) {
        if (atEnd() || peek() != '"') {
            error = "expected a quoted string";
            return std::nullopt;
        }
        advance();
        std::string value;
        // A raw newline between the quotes is taken as part of the value.
        while (!atEnd()) {
            const char c = peek();
            if (c == '"') {
                advance();
                return value;
            }
            if (c == '\\') {
                advance();
                // A backslash as the very last character ends up as an unterminated string.
                if (atEnd()) break;
                const char escaped = peek();
                switch (escaped) {
                    case '"': value += '"'; break;
                    case '\\': value += '\\'; break;
                    case 'n': value += '\n'; break;
                    case 't': value += '\t'; break;
                    case 'r': value += '\r'; break;
                    default:
                        error = std::string("unknown escape \\") + escaped;
                        return std::nullopt;
                }
                advance();
                continue;
            }
            value += c;
            advance();
        }
        error = "unterminated string";
        return std::nullopt;
    }

    bool expect(char wanted, std::string& error) {
        skipInlineBlanks();
        if (atEnd() || peek() != wanted) {
            error = std::string("expected '") + wanted + "'";
            return false;
        }
        advance();
        return true;
    }

    bool readEntry(StringsTable& table, std::string& error) {
        const auto key = readQuoted(error);
        if (!key) return false;
        if (!expect('=', error)) return false;
        skipInlineBlanks();
        const auto value = readQuoted(error);
        if (!value) return false;
        if (!expect(';', error)) return false;
        // Reached only once the closing semicolon is read, so a broken entry stores nothing. A
        // repeated key replaces the earlier text.
        table.entries[*key] = *value;
        return true;
    }

    const std::string& text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

}  // namespace

StringsTable StringsTable::parse(const std::string& text) { return Parser(text).run(); }

}  // namespace quorvel
