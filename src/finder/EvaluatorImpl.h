#pragma once

// The evaluator's inner class, shared by its statement, value and Finder halves.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "finder/Ast.h"
#include "finder/Interpreter.h"
#include "finder/Value.h"

namespace quorvel::finder::detail {

// A runtime error; `try` catches it.
struct RuntimeError {
    int line;
    std::string message;
};

// The step limit was reached; nothing catches it.
struct StepLimitReached {
    int line;
};

enum class Flow { normal, exitRepeat, returned };

// No script of ours comes near this; a runaway one stops here instead of
// taking the process's memory.
inline constexpr std::size_t kMaxTextBytes = 16 * 1024 * 1024;

class Evaluator {
public:
    Evaluator(ScriptHost& host, RunLimits limits) : host_(host), limits_(limits) {}

    // The returned value, if the script returned one. Throws RuntimeError or StepLimitReached.
    std::optional<Value> run(const Program& program);

private:
    // Statements (Evaluator.cpp).
    Flow execBlock(const Block& block);
    Flow exec(const Stmt& stmt);
    Flow repeatIn(const Stmt& stmt);
    Flow repeatFrom(const Stmt& stmt);

    // Values and operators (EvaluatorValues.cpp).
    Value eval(const Expr& expr);
    Value evalResolved(const Expr& expr) { return resolve(eval(expr), expr.line); }
    Value resolve(Value value, int line);
    Value binary(const Expr& expr);
    Value textRange(const Expr& expr);
    Value countOf(const Value& value, int line);
    bool truth(const Value& value, int line);
    std::int64_t wholeNumber(const Value& value, int line);
    std::string asText(const Value& value, int line);

    // Finder's objects (EvaluatorFinder.cpp).
    Value property(Property property, const Value& object, int line);
    void setProperty(Property property, const Value& object, const Value& value, int line);
    Value tellTarget(int line) const;
    int windowId(const Value& value, int line);
    std::vector<int> windowIds(int line) const;
    Value windowAt(bool finderWindowsOnly, std::int64_t index, int line);
    Value coerce(const Value& value, const std::string& type, int line);
    void open(const Value& value, int line);
    void cleanUp(const Value& value, ArrangeBy by, int line);

    [[noreturn]] static void fail(int line, std::string message) { throw RuntimeError{line, std::move(message)}; }

    ScriptHost& host_;
    RunLimits limits_;
    std::uint64_t steps_ = 0;
    std::map<std::string, Value> variables_;
    std::vector<Value> tellTargets_;
    std::optional<Value> returned_;
};

// A number as AppleScript writes it as text.
std::string numberText(const Value& value);

}  // namespace quorvel::finder::detail
