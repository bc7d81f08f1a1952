#pragma once

// The parser's inner class, shared by its statement and expression halves.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "finder/Ast.h"
#include "finder/Lexer.h"
#include "finder/ScriptError.h"

namespace quorvel::finder::detail {

// Thrown inside the parser only; parseScript turns it into a ScriptError.
struct SyntaxError {
    int line;
    std::string message;
};

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    Program program();

    // Statements (ParserStatements.cpp).
    Block block();
    std::unique_ptr<Stmt> statement();
    std::unique_ptr<Stmt> tell(int line);
    std::unique_ptr<Stmt> ifElse(int line);
    void ifBranches(Stmt& stmt);
    std::unique_ptr<Stmt> repeat(int line);
    std::unique_ptr<Stmt> set(int line);
    void endOf(std::string_view keyword);
    void endOfStatement();

    // Expressions (ParserExpressions.cpp).
    std::unique_ptr<Expr> expression();
    std::unique_ptr<Expr> logicalOr();
    std::unique_ptr<Expr> logicalAnd();
    std::unique_ptr<Expr> logicalNot();
    std::unique_ptr<Expr> comparison();
    std::unique_ptr<Expr> coercion();
    std::unique_ptr<Expr> concatenation();
    std::unique_ptr<Expr> unary();
    std::unique_ptr<Expr> ofChain();
    std::unique_ptr<Expr> primary();
    std::unique_ptr<Expr> simpleTerm();
    bool propertyPhrase(Property& property);
    ArrangeBy arrangementTerm();

    // Tokens.
    const Token& peek(std::size_t ahead = 0) const;
    const Token& next();
    bool isWord(std::string_view word, std::size_t ahead = 0) const;
    bool isWords(std::initializer_list<std::string_view> words) const;
    bool acceptWord(std::string_view word);
    bool acceptWords(std::initializer_list<std::string_view> words);
    bool isSymbol(std::string_view symbol) const;
    bool acceptSymbol(std::string_view symbol);
    void expectWord(std::string_view word);
    [[noreturn]] void expected(std::string_view what) const;
    [[noreturn]] void fail(int line, std::string message) const;
    std::string found() const;
    void requireFinder(const Token& token) const;
    std::unique_ptr<Expr> makeExpr(Expr::Kind kind, int line) const;

    // Recursion guard against pathological nesting.
    struct Depth {
        explicit Depth(Parser& parser);
        ~Depth() { --parser.depth_; }
        Parser& parser;
    };
    // The same for a chain of operators ("a" & "b" & ...): the tree grows one
    // level per link, so each link counts until the chain ends.
    struct ChainDepth {
        explicit ChainDepth(Parser& p) : parser(p) {}
        ~ChainDepth() { parser.depth_ -= links; }
        void link();
        Parser& parser;
        int links = 0;
    };

    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    int finderDepth_ = 0;  // inside tell application "Finder"
    int loopDepth_ = 0;
    int depth_ = 0;
};

// Words that are part of the language or of Finder's terms, and so never variables.
bool isReservedWord(std::string_view word);

}  // namespace quorvel::finder::detail
