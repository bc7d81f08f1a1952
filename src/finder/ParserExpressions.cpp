/*
 * Turns the tokens of an expression into a tree of Expr nodes by recursive descent. Each level
 * reads its operands from the next tighter one: "or", "and", "not", comparisons, "as", "&", unary
 * minus, "of" phrases, then single values. All levels advance the shared position at_ and decide
 * by looking at the coming words, so the order of the tests matters where phrases begin alike.
 * Errors leave through expected(), fail() or requireFinder(), which throw, so no level returns a
 * null node.
 */
#include "finder/ParserImpl.h"

namespace quorvel::finder::detail {

// Each pair of parentheses comes back here and costs four levels of depth: this one, logicalNot(),
// unary() and ofChain(). In a top-level "return", block() and statement() take two more, so 48
// nested pairs need 2 + 4 * 49 = 198 levels and pass, while 49 pairs need 202 and fail.
std::unique_ptr<Expr> Parser::expression() {
    Depth depth(*this);
    return logicalOr();
}

// Operators of one level group to the left: "a or b or c" becomes (a or b) or c, because the tree
// so far becomes the first operand of each new node.
std::unique_ptr<Expr> Parser::logicalOr() {
    auto left = logicalAnd();
    ChainDepth chain(*this);
    while (isWord("or")) {
        // Counted before the operator is consumed, so a "nested too deeply" error carries the
        // operator's line.
        chain.link();
        const int line = next().line;
        auto node = makeExpr(Expr::Kind::binary, line);
        node->op = BinaryOp::logicalOr;
        node->args.push_back(std::move(left));
        node->args.push_back(logicalAnd());
        left = std::move(node);
    }
    return left;
}

// Binds tighter than "or": "a or b and c" becomes a or (b and c).
std::unique_ptr<Expr> Parser::logicalAnd() {
    auto left = logicalNot();
    ChainDepth chain(*this);
    while (isWord("and")) {
        chain.link();
        const int line = next().line;
        auto node = makeExpr(Expr::Kind::binary, line);
        node->op = BinaryOp::logicalAnd;
        node->args.push_back(std::move(left));
        node->args.push_back(logicalNot());
        left = std::move(node);
    }
    return left;
}

// Binds looser than comparisons, so "not a = b" negates the whole of "a = b". "not arranged" is a
// value, not a negation, and is left for primary() to read.
std::unique_ptr<Expr> Parser::logicalNot() {
    Depth depth(*this);
    if (isWord("not") && !isWord("arranged", 1)) {
        const int line = next().line;
        auto node = makeExpr(Expr::Kind::logicalNot, line);
        node->args.push_back(logicalNot());
        return node;
    }
    return comparison();
}

// Longer phrases must be tried before their beginnings: were "is" tested first, "x is not equal to
// 3" would take "not" as the start of the right operand. Comparisons chain to the left, so "a = b
// = c" compares the result of "a = b" with c.
std::unique_ptr<Expr> Parser::comparison() {
    auto left = coercion();
    ChainDepth chain(*this);
    while (true) {
        const int line = peek().line;
        BinaryOp op{};
        if (acceptSymbol("=")) {
            op = BinaryOp::equal;
        } else if (acceptSymbol("\u2260")) {
            op = BinaryOp::notEqual;
        } else if (acceptSymbol("<=") || acceptSymbol("\u2264")) {
            op = BinaryOp::lessOrEqual;
        } else if (acceptSymbol(">=") || acceptSymbol("\u2265")) {
            op = BinaryOp::greaterOrEqual;
        } else if (acceptSymbol("<")) {
            op = BinaryOp::less;
        } else if (acceptSymbol(">")) {
            op = BinaryOp::greater;
        } else if (acceptWords({"ends", "with"})) {
            op = BinaryOp::endsWith;
        } else if (acceptWords({"starts", "with"}) || acceptWords({"begins", "with"})) {
            op = BinaryOp::startsWith;
        } else if (acceptWords({"is", "not", "equal", "to"})) {
            op = BinaryOp::notEqual;
        } else if (acceptWords({"is", "equal", "to"})) {
            op = BinaryOp::equal;
        } else if (isWords({"is", "not"}) && !isWord("arranged", 2)) {
            at_ += 2;
            op = BinaryOp::notEqual;
        } else if (acceptWord("is")) {
            op = BinaryOp::equal;
        } else {
            return left;
        }
        chain.link();
        auto node = makeExpr(Expr::Kind::binary, line);
        node->op = op;
        node->args.push_back(std::move(left));
        node->args.push_back(coercion());
        left = std::move(node);
    }
}

// Looser than "&" and tighter than comparisons: "a & b as text = c" converts the joined a & b,
// then compares it with c. "string" and "text" yield the same node.
std::unique_ptr<Expr> Parser::coercion() {
    auto value = concatenation();
    ChainDepth chain(*this);
    while (isWord("as")) {
        chain.link();
        const int line = next().line;
        auto node = makeExpr(Expr::Kind::coerce, line);
        if (acceptWord("alias")) {
            node->text = "alias";
        } else if (acceptWord("text") || acceptWord("string")) {
            node->text = "text";
        } else {
            fail(line, "Only \u201cas alias\u201d and \u201cas text\u201d are supported, not \u201cas " + peek().spelling +
                           "\u201d.");
        }
        node->args.push_back(std::move(value));
        value = std::move(node);
    }
    return value;
}

std::unique_ptr<Expr> Parser::concatenation() {
    auto left = unary();
    ChainDepth chain(*this);
    while (isSymbol("&")) {
        chain.link();
        const int line = next().line;
        auto node = makeExpr(Expr::Kind::binary, line);
        node->op = BinaryOp::concat;
        node->args.push_back(std::move(left));
        node->args.push_back(unary());
        left = std::move(node);
    }
    return left;
}

// The minus applies to the whole "of" phrase after it, so "-count of windows" negates the count.
// Numbers are not folded: "-5" is a negate node over 5. Two minus signs need a space between them,
// since "--" starts a comment.
std::unique_ptr<Expr> Parser::unary() {
    Depth depth(*this);
    if (isSymbol("-")) {
        const int line = next().line;
        auto node = makeExpr(Expr::Kind::negate, line);
        node->args.push_back(unary());
        return node;
    }
    return ofChain();
}

// Consumes the phrase only when it matches in full; otherwise the position and `property` stay as
// they were and the caller can try other readings. A following "of" is left for the caller.
bool Parser::propertyPhrase(Property& property) {
    if (acceptWords({"current", "view"})) {
        property = Property::currentView;
    } else if (acceptWords({"icon", "view", "options"})) {
        property = Property::iconViewOptions;
    } else if (acceptWord("arrangement")) {
        property = Property::arrangement;
    } else if (acceptWord("target")) {
        property = Property::target;
    } else if (acceptWords({"posix", "path"})) {
        // Only "window" is consumed. The "of" behind it is what tells this property from "window
        // 1", which primary() reads.
        property = Property::posixPath;
    } else if (isWords({"window", "of"})) {
        next();
        property = Property::window;
    } else {
        return false;
    }
    return true;
}

// What follows "of" is another such phrase, so "arrangement of icon view options of window 1"
// nests from left to right with the window innermost. Operators are not part of it: "posix path of
// x & y" joins the path of x with y.
std::unique_ptr<Expr> Parser::ofChain() {
    Depth depth(*this);
    const Token& first = peek();
    const int line = first.line;
    if (acceptWord("count")) {
        acceptWord("of");
        auto node = makeExpr(Expr::Kind::countOf, line);
        node->args.push_back(ofChain());
        return node;
    }
    if (acceptWord("text")) {
        auto node = makeExpr(Expr::Kind::textRange, line);
        // The arguments are first bound, last bound and object, in that order. simpleTerm() takes
        // a negative bound such as the -2 in "text 1 thru -2 of x", which primary() would reject.
        node->args.push_back(simpleTerm());
        if (!acceptWord("thru") && !acceptWord("through")) expected("\u201cthru\u201d");
        node->args.push_back(simpleTerm());
        expectWord("of");
        node->args.push_back(ofChain());
        return node;
    }
    Property property{};
    if (propertyPhrase(property)) {
        // "posix path" is the one property here that may be read outside a Finder tell block.
        // `first` still refers to the phrase's first word, although the position has moved on.
        if (property != Property::posixPath) requireFinder(first);
        auto node = makeExpr(Expr::Kind::property, line);
        node->property = property;
        // Without "of" the node has no arguments; only "posix path" insists on an object.
        if (acceptWord("of")) {
            node->args.push_back(ofChain());
        } else if (property == Property::posixPath) {
            expected("\u201cof\u201d");
        }
        return node;
    }
    if (acceptWords({"posix", "file"})) {
        auto node = makeExpr(Expr::Kind::posixFile, line);
        // Takes one simple value, so a path built with "&" needs parentheses: posix file ("/a/" &
        // x).
        node->args.push_back(simpleTerm());
        return node;
    }
    return primary();
}

// Used where a full expression would read too much, as in a window's index or a text bound.
// Parentheses still admit any expression, while reserved words, "true" and "false" included, are
// refused.
std::unique_ptr<Expr> Parser::simpleTerm() {
    Depth depth(*this);
    const Token& token = peek();
    if (isSymbol("-")) {
        next();
        auto node = makeExpr(Expr::Kind::negate, token.line);
        node->args.push_back(simpleTerm());
        return node;
    }
    if (isSymbol("(") || token.kind == Token::Kind::text || token.kind == Token::Kind::integer ||
        token.kind == Token::Kind::real || (token.kind == Token::Kind::word && !isReservedWord(token.text))) {
        return primary();
    }
    expected("a value");
}

ArrangeBy Parser::arrangementTerm() {
    if (acceptWord("name")) return ArrangeBy::name;
    if (acceptWord("kind")) return ArrangeBy::kind;
    if (acceptWord("size")) return ArrangeBy::size;
    if (acceptWords({"modification", "date"})) return ArrangeBy::modificationDate;
    if (acceptWords({"creation", "date"})) return ArrangeBy::creationDate;
    expected("name, kind, modification date, creation date or size");
}

std::unique_ptr<Expr> Parser::primary() {
    const Token& token = peek();
    const int line = token.line;
    if (acceptSymbol("(")) {
        auto inner = expression();
        if (!acceptSymbol(")")) expected("\u201c)\u201d");
        // No node marks the parentheses; the shape of the tree alone keeps the grouping.
        return inner;
    }
    switch (token.kind) {
        case Token::Kind::text: {
            auto node = makeExpr(Expr::Kind::text, line);
            node->text = next().text;
            return node;
        }
        case Token::Kind::integer: {
            auto node = makeExpr(Expr::Kind::integer, line);
            node->integer = next().integer;
            return node;
        }
        case Token::Kind::real: {
            auto node = makeExpr(Expr::Kind::real, line);
            node->real = next().real;
            return node;
        }
        default: break;
    }
    if (isWord("true") || isWord("false")) {
        auto node = makeExpr(Expr::Kind::boolean, line);
        // A boolean is stored in `integer` as 1 or 0.
        node->integer = next().text == "true" ? 1 : 0;
        return node;
    }
    if (acceptWords({"missing", "value"})) return makeExpr(Expr::Kind::missingValue, line);
    for (const ViewKind view : {ViewKind::icon, ViewKind::list, ViewKind::column}) {
        const std::string_view name = viewName(view);
        const std::string_view first = name.substr(0, name.find(' '));
        // "list view options" must not pass as a list view followed by a stray word. "icon view
        // options" was already taken by propertyPhrase().
        if (isWords({first, "view"}) && !isWord("options", 2)) {
            requireFinder(token);
            at_ += 2;
            auto node = makeExpr(Expr::Kind::view, line);
            node->view = view;
            return node;
        }
    }
    if (acceptWords({"arranged", "by"})) {
        requireFinder(token);
        auto node = makeExpr(Expr::Kind::arrangement, line);
        node->arrangeBy = arrangementTerm();
        return node;
    }
    // Reached because logicalNot() and comparison() leave this "not" alone. No criterion is read,
    // so arrangeBy stays as makeExpr() created it.
    if (acceptWords({"not", "arranged"})) {
        requireFinder(token);
        return makeExpr(Expr::Kind::arrangement, line);
    }
    // Accepts "front window", "windows", "every window" and "window" with an index, each with an
    // optional "finder" before the noun. The Finder check comes first, so its message names the
    // first word of the phrase.
    if (isWord("front") || isWord("every") || isWord("finder") || isWord("window") || isWord("windows")) {
        requireFinder(token);
        const bool front = acceptWord("front");
        const bool every = !front && acceptWord("every");
        const bool finderOnly = acceptWord("finder");
        if (front) {
            expectWord("window");
            auto node = makeExpr(Expr::Kind::frontWindow, line);
            node->finderWindowsOnly = finderOnly;
            return node;
        }
        // "every window" means all windows, so it is settled here, before a singular "window" is
        // taken to need an index.
        if (acceptWord("windows") || (every && acceptWord("window"))) {
            auto node = makeExpr(Expr::Kind::windows, line);
            node->finderWindowsOnly = finderOnly;
            return node;
        }
        if (!every && acceptWord("window")) {
            auto node = makeExpr(Expr::Kind::windowAt, line);
            node->finderWindowsOnly = finderOnly;
            node->args.push_back(simpleTerm());
            return node;
        }
        expected("\u201cwindow\u201d or \u201cwindows\u201d");
    }
    if (acceptWord("desktop")) {
        requireFinder(token);
        return makeExpr(Expr::Kind::desktop, line);
    }
    // Whether the variable has been set is not checked while parsing.
    if (token.kind == Token::Kind::word && !isReservedWord(token.text)) {
        auto node = makeExpr(Expr::Kind::variable, line);
        node->text = next().text;
        return node;
    }
    // Words that close or join a construct usually mean that a value was left out, so they get the
    // "Expected a value" message: "if then" reports that it found "then".
    if (token.kind == Token::Kind::word && isReservedWord(token.text) && token.text != "end" && token.text != "to" &&
        token.text != "then" && token.text != "of" && token.text != "by") {
        fail(line, "\u201c" + token.spelling + "\u201d cannot stand here: it is not a value this Finder understands.");
    }
    expected("a value");
}

}  // namespace quorvel::finder::detail
