/*
 * Reads statements into a program tree and supplies the token helpers that the expression code
 * also uses. parseScript() tokenizes the source and runs program(), which reads a block; block()
 * and statement() call each other for nested bodies and call expression() for values. The counters
 * finderDepth_ and loopDepth_ record what surrounds the current statement, while depth_ bounds
 * nesting. Errors are thrown as SyntaxError, abandon the parse and become a ScriptError in
 * parseScript(), so a Parser serves one script: the counters are not all restored after a throw.
 */
#include <set>

#include "finder/Parser.h"
#include "finder/ParserImpl.h"
#include "finder/TextRules.h"

namespace quorvel::finder {
namespace detail {
namespace {

// Bounds both the recursion of the parser and the height of the tree it builds. Level 200 is
// allowed and 201 fails. A tell block inside another costs two levels, one for block() and one for
// statement().
constexpr int kMaxDepth = 200;

// Common AppleScript words outside our subset: meeting one is a clear error.
const std::set<std::string_view>& unsupportedWords() {
    static const std::set<std::string_view> words{
        "on",     "error",    "considering", "ignoring", "while", "until", "times", "get",     "copy",
        "close",  "contains", "div",         "mod",      "item",  "items", "whose", "where",   "some",
        "global", "local",    "property",    "script",   "using", "given", "make",  "display", "log",
    };
    return words;
}

}  // namespace

// A new keyword belongs in this list, in lower case, or primary() will read it as a variable;
// adding one also takes that name away from scripts. Words that only follow another keyword, such
// as "path", "file", "view" and "date", are absent and so remain usable as variable names.
bool isReservedWord(std::string_view word) {
    static const std::set<std::string_view> words{
        "tell",   "end",       "to",          "set",         "if",         "then",     "else",    "repeat",
        "with",   "in",        "from",        "by",          "exit",       "try",      "return",  "of",
        "as",     "is",        "not",         "and",         "or",         "count",    "every",   "front",
        "delay",  "activate",  "open",        "clean",       "text",       "thru",     "through", "missing",
        "true",   "false",     "application", "posix",       "window",     "windows",  "finder",  "desktop",
        "target", "current",   "icon",        "arrangement", "arranged",   "ends",     "starts",  "begins",
        "name",   "kind",      "size",        "modification", "creation",  "list",     "column",  "alias",
        "equal",  "string",
    };
    return words.count(word) != 0 || unsupportedWords().count(word) != 0;
}

Parser::Depth::Depth(Parser& p) : parser(p) {
    if (++parser.depth_ > kMaxDepth) parser.fail(parser.peek().line, "The script is nested too deeply.");
}

// `links` is raised before the check so that the destructor also gives back a link that fails.
void Parser::ChainDepth::link() {
    ++links;
    if (++parser.depth_ > kMaxDepth) parser.fail(parser.peek().line, "The script is nested too deeply.");
}

// Looking past the end yields the last token, so callers need no bounds check. The list must not
// be empty and must finish with an end token, or the loop in block() that skips line breaks would
// not stop.
const Token& Parser::peek(std::size_t ahead) const {
    const std::size_t index = at_ + ahead;
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
}

// Returns the token it steps over and never steps past the last one. The reference stays valid
// while parsing goes on, because tokens_ is not changed after construction.
const Token& Parser::next() {
    const Token& token = peek();
    if (at_ < tokens_.size() - 1) ++at_;
    return token;
}

// `word` must be given in lower case, as the lexer stores words. The kind is checked too, so a
// quoted "end" does not count as the keyword.
bool Parser::isWord(std::string_view word, std::size_t ahead) const {
    const Token& token = peek(ahead);
    return token.kind == Token::Kind::word && token.text == word;
}

bool Parser::isWords(std::initializer_list<std::string_view> words) const {
    std::size_t ahead = 0;
    for (const std::string_view word : words) {
        if (!isWord(word, ahead++)) return false;
    }
    return true;
}

bool Parser::acceptWord(std::string_view word) {
    if (!isWord(word)) return false;
    next();
    return true;
}

// All or nothing: if any word differs, none is consumed, which lets callers try phrases that begin
// alike one after another.
bool Parser::acceptWords(std::initializer_list<std::string_view> words) {
    if (!isWords(words)) return false;
    at_ += words.size();
    return true;
}

bool Parser::isSymbol(std::string_view symbol) const {
    return peek().kind == Token::Kind::symbol && peek().text == symbol;
}

bool Parser::acceptSymbol(std::string_view symbol) {
    if (!isSymbol(symbol)) return false;
    next();
    return true;
}

void Parser::expectWord(std::string_view word) {
    if (!acceptWord(word)) expected("\u201c" + std::string(word) + "\u201d");
}

// Line breaks and the end of the script are named in words, as their spelling would be of no use
// in a message. Longer spellings are cut to 57 bytes plus "...", 60 in total.
std::string Parser::found() const {
    const Token& token = peek();
    if (token.kind == Token::Kind::newline) return "end of line";
    if (token.kind == Token::Kind::end) return "end of script";
    std::string spelling = token.spelling;
    if (spelling.size() > 60) spelling = spelling.substr(0, 57) + "...";
    return "\u201c" + spelling + "\u201d";
}

// Reports the current token, so it has to be called before the offending token is consumed.
void Parser::expected(std::string_view what) const {
    fail(peek().line, "Expected " + std::string(what) + " but found " + found() + ".");
}

void Parser::fail(int line, std::string message) const { throw SyntaxError{line, std::move(message)}; }

// The token is passed in because callers may already have moved beyond the word that the message
// should quote.
void Parser::requireFinder(const Token& token) const {
    if (finderDepth_ == 0) {
        fail(token.line, "\u201c" + token.spelling + "\u201d is a Finder term: use it inside tell application \"Finder\".");
    }
}

std::unique_ptr<Expr> Parser::makeExpr(Expr::Kind kind, int line) const {
    auto expr = std::make_unique<Expr>();
    expr->kind = kind;
    expr->line = line;
    return expr;
}

Program Parser::program() {
    Program program;
    program.body = block();
    // block() also stops at "end" and "else". At the top level nothing is open that they could
    // close, so they are errors here.
    if (peek().kind != Token::Kind::end) expected("end of script");
    return program;
}

// Leaves the "end" or "else" that stops it unread, since only the caller knows which closing is
// right. An empty block is allowed.
Block Parser::block() {
    Depth depth(*this);
    Block statements;
    while (true) {
        while (peek().kind == Token::Kind::newline) next();
        if (peek().kind == Token::Kind::end || isWord("end") || isWord("else")) return statements;
        statements.push_back(statement());
        endOfStatement();
    }
}

void Parser::endOfStatement() {
    // The end token counts as a line end but is not consumed, so the last statement needs no line
    // break and program() still finds the token.
    if (peek().kind == Token::Kind::end) return;
    if (peek().kind != Token::Kind::newline) expected("end of line");
    next();
}

// A bare "end" closes any construct. With a word after it, that word must match: "end if" cannot
// close a tell block.
void Parser::endOf(std::string_view keyword) {
    if (!acceptWord("end")) expected("\u201cend " + std::string(keyword) + "\u201d");
    if (peek().kind == Token::Kind::word && peek().text != keyword) {
        expected("\u201cend " + std::string(keyword) + "\u201d");
    }
    acceptWord(keyword);
}

// Leaves the line end after the statement unread. block() consumes it, and so the one-line forms
// of "tell" and "if" can use this method for their body.
std::unique_ptr<Stmt> Parser::statement() {
    Depth depth(*this);
    const Token& first = peek();
    const int line = first.line;
    auto make = [&](Stmt::Kind kind) {
        auto stmt = std::make_unique<Stmt>();
        stmt->kind = kind;
        stmt->line = line;
        return stmt;
    };
    if (acceptWord("tell")) return tell(line);
    if (acceptWord("if")) return ifElse(line);
    if (acceptWord("repeat")) return repeat(line);
    if (acceptWord("set")) return set(line);
    if (acceptWord("try")) {
        auto stmt = make(Stmt::Kind::tryBlock);
        endOfStatement();
        stmt->body = block();
        endOf("try");
        return stmt;
    }
    if (acceptWord("exit")) {
        // loopDepth_ counts loops around this point, also through tell, if and try blocks in
        // between. "exit" alone is accepted as well as "exit repeat".
        if (loopDepth_ == 0) fail(line, "\u201cexit repeat\u201d must stand inside a repeat loop.");
        acceptWord("repeat");
        return make(Stmt::Kind::exitRepeat);
    }
    if (acceptWord("return")) {
        auto stmt = make(Stmt::Kind::returnValue);
        // A bare "return" has no arguments. "end" and "else" cannot begin a value, so they are
        // left for the line-end check to report.
        if (peek().kind != Token::Kind::newline && peek().kind != Token::Kind::end && !isWord("end") &&
            !isWord("else")) {
            stmt->args.push_back(expression());
        }
        return stmt;
    }
    if (acceptWord("delay")) {
        auto stmt = make(Stmt::Kind::delay);
        stmt->args.push_back(expression());
        return stmt;
    }
    if (isWord("activate")) {
        requireFinder(next());
        return make(Stmt::Kind::activate);
    }
    if (isWord("open")) {
        requireFinder(next());
        auto stmt = make(Stmt::Kind::open);
        stmt->args.push_back(expression());
        return stmt;
    }
    if (isWords({"clean", "up"})) {
        requireFinder(first);
        at_ += 2;
        auto stmt = make(Stmt::Kind::cleanUp);
        // coercion() reads operators down to "as" but no comparisons, "and" or "or"; those need
        // parentheses here.
        stmt->args.push_back(coercion());
        if (!acceptWord("by")) expected("\u201cby\u201d and a criterion (clean up needs one)");
        stmt->arrangeBy = arrangementTerm();
        return stmt;
    }
    // Must precede the general check below, which would catch "on" as an unsupported word and give
    // a less helpful message.
    if (isWords({"on", "error"})) fail(line, "\u201con error\u201d is not supported; a try block swallows the error.");
    if (first.kind == Token::Kind::word && unsupportedWords().count(first.text) != 0) {
        fail(line, "\u201c" + first.spelling + "\u201d is not part of the script language this Finder understands.");
    }
    expected("a statement");
}

// The target is either application "Finder", which opens a Finder context, or an object
// expression, which is allowed only inside such a context. The form with "to" takes a single
// statement and no "end tell".
std::unique_ptr<Stmt> Parser::tell(int line) {
    auto stmt = std::make_unique<Stmt>();
    stmt->kind = Stmt::Kind::tell;
    stmt->line = line;
    bool isFinder = false;
    if (isWord("application")) {
        next();
        const Token& name = peek();
        if (name.kind != Token::Kind::text) expected("an application name in quotes");
        next();
        if (!textEquals(name.text, "Finder")) {
            fail(name.line, "Only application \"Finder\" can be told here, not \u201c" + name.text + "\u201d.");
        }
        auto target = makeExpr(Expr::Kind::application, name.line);
        target->text = "Finder";
        stmt->args.push_back(std::move(target));
        isFinder = true;
    } else {
        requireFinder(peek());
        stmt->args.push_back(expression());
    }
    // Raised before the body is read in either form, because Finder terms in it are checked during
    // parsing. A count rather than a flag keeps the outer context alive when an inner tell
    // application block ends.
    if (isFinder) ++finderDepth_;
    if (acceptWord("to")) {
        stmt->body.push_back(statement());
    } else {
        endOfStatement();
        stmt->body = block();
        endOf("tell");
    }
    if (isFinder) --finderDepth_;
    return stmt;
}

std::unique_ptr<Stmt> Parser::ifElse(int line) {
    auto stmt = std::make_unique<Stmt>();
    stmt->kind = Stmt::Kind::ifElse;
    stmt->line = line;
    stmt->args.push_back(expression());
    expectWord("then");
    // The one-line form has no "else": after its statement the line must end.
    if (peek().kind != Token::Kind::newline) {
        // One-line form: if condition then statement
        stmt->body.push_back(statement());
        return stmt;
    }
    endOfStatement();
    ifBranches(*stmt);
    endOf("if");
    return stmt;
}

// Reads everything between "then" and "end if" but not the "end if" itself, which ifElse() reads
// once for the whole chain. For "if a ... else if b ... else ...", the else body of a holds one if
// statement for b, and the last branch is the else body of that one. The recursion bypasses
// statement(), so it counts its own depth.
void Parser::ifBranches(Stmt& stmt) {
    Depth depth(*this);
    stmt.body = block();
    if (!isWord("else")) return;
    const int elseLine = next().line;
    if (acceptWord("if")) {
        // "else if" continues the same if statement and shares its "end if".
        auto chained = std::make_unique<Stmt>();
        chained->kind = Stmt::Kind::ifElse;
        chained->line = elseLine;
        chained->args.push_back(expression());
        expectWord("then");
        // After "else if ... then" the line must end; the one-line form is not available here.
        endOfStatement();
        ifBranches(*chained);
        stmt.elseBody.push_back(std::move(chained));
        return;
    }
    endOfStatement();
    stmt.elseBody = block();
}

std::unique_ptr<Stmt> Parser::repeat(int line) {
    auto stmt = std::make_unique<Stmt>();
    stmt->line = line;
    if (!acceptWord("with")) {
        fail(line, "Only \u201crepeat with \u2026 in \u2026\u201d and \u201crepeat with \u2026 from \u2026 to \u2026\u201d "
                   "loops are supported.");
    }
    const Token& variable = peek();
    // A reserved word cannot be the loop variable, since expressions in the body could never read
    // it back.
    if (variable.kind != Token::Kind::word || isReservedWord(variable.text)) expected("a variable name");
    stmt->name = next().text;
    if (acceptWord("in")) {
        stmt->kind = Stmt::Kind::repeatIn;
        stmt->args.push_back(expression());
    } else if (acceptWord("from")) {
        stmt->kind = Stmt::Kind::repeatFrom;
        // The arguments are start, end and, only if "by" is given, the step, so a missing step
        // shows as two arguments instead of three.
        stmt->args.push_back(expression());
        expectWord("to");
        stmt->args.push_back(expression());
        if (acceptWord("by")) stmt->args.push_back(expression());
    } else {
        expected("\u201cin\u201d or \u201cfrom\u201d");
    }
    endOfStatement();
    // Raised only around the body; the loop's list or bounds have been read by then.
    ++loopDepth_;
    stmt->body = block();
    --loopDepth_;
    endOf("repeat");
    return stmt;
}

std::unique_ptr<Stmt> Parser::set(int line) {
    auto stmt = std::make_unique<Stmt>();
    stmt->line = line;
    Property property{};
    const Token& first = peek();
    // Tried before the variable form, because property phrases begin with reserved words that the
    // variable form refuses.
    if (propertyPhrase(property)) {
        requireFinder(first);
        stmt->kind = Stmt::Kind::setProperty;
        stmt->property = property;
        std::unique_ptr<Expr> object;
        // ofChain() reads the object and stops before "to".
        if (acceptWord("of")) object = ofChain();
        expectWord("to");
        // The value is args[0] and the object args[1], although the object comes first in the
        // script. Without "of" the second argument is a null pointer that users of the tree must
        // expect.
        stmt->args.push_back(expression());
        stmt->args.push_back(std::move(object));
        return stmt;
    }
    if (first.kind != Token::Kind::word || isReservedWord(first.text)) expected("a variable or a property to set");
    stmt->kind = Stmt::Kind::setVariable;
    stmt->name = next().text;
    expectWord("to");
    stmt->args.push_back(expression());
    return stmt;
}

}  // namespace detail

// A tokenizer error is returned unchanged. A SyntaxError from the parser ends here with its line
// and message, and the part of the tree built so far is discarded.
std::variant<Program, ScriptError> parseScript(std::string_view source) {
    auto tokens = tokenize(source);
    if (auto* error = std::get_if<ScriptError>(&tokens)) return *error;
    try {
        detail::Parser parser(std::move(std::get<std::vector<Token>>(tokens)));
        return parser.program();
    } catch (const detail::SyntaxError& error) {
        return ScriptError{ScriptError::Kind::syntax, error.line, error.message};
    }
}

}  // namespace quorvel::finder
