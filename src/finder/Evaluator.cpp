/*
 * Runs a parsed script statement by statement and turns the way it stops into a ScriptOutcome.
 * runScript calls parseAndRun, which parses the source and hands the program to a fresh Evaluator,
 * where execBlock and exec call each other down the statement tree. Exits and returns travel up as
 * Flow values, failures as exceptions. Variables, the stack of tell targets, the step count and
 * the returned value live in the Evaluator, shared with the code that evaluates expressions and
 * talks to Finder.
 */
#include <algorithm>
#include <limits>
#include <new>

#include "finder/EvaluatorImpl.h"
#include "finder/FinderModel.h"
#include "finder/Parser.h"

namespace quorvel::finder {
namespace detail {
namespace {

// Restores the tell targets when a block is left, by any path.
class TellScope {
public:
    TellScope(std::vector<Value>& targets, Value target) : targets_(targets) { targets_.push_back(std::move(target)); }
    ~TellScope() { targets_.pop_back(); }
    TellScope(const TellScope&) = delete;
    TellScope& operator=(const TellScope&) = delete;

private:
    std::vector<Value>& targets_;
};

}  // namespace

// The final Flow is dropped because returned_ holds the result; it is empty when no return was
// reached and after a bare return. Steps and variables are not reset here, so a second script
// needs its own Evaluator.
std::optional<Value> Evaluator::run(const Program& program) {
    execBlock(program.body);
    return returned_;
}

// Stops at the first statement that doesn't end normally and hands its Flow up, so the rest of the
// enclosing blocks is skipped until a loop or run takes it. An empty block ends normally.
Flow Evaluator::execBlock(const Block& block) {
    for (const auto& stmt : block) {
        const Flow flow = exec(*stmt);
        if (flow != Flow::normal) return flow;
    }
    return Flow::normal;
}

Flow Evaluator::exec(const Stmt& stmt) {
    // A limit of 0 turns the count off. With a limit of 100 the 101st statement throws before it
    // does anything; statements in nested blocks and loop bodies add to the same count.
    if (limits_.maxSteps != 0 && ++steps_ > limits_.maxSteps) throw StepLimitReached{stmt.line};
    switch (stmt.kind) {
        case Stmt::Kind::tell: {
            // The target is evaluated before it is pushed, so a nested tell can name its object
            // relative to the outer one.
            TellScope scope(tellTargets_, evalResolved(*stmt.args[0]));
            return execBlock(stmt.body);
        }
        case Stmt::Kind::ifElse:
            return execBlock(truth(evalResolved(*stmt.args[0]), stmt.line) ? stmt.body : stmt.elseBody);
        case Stmt::Kind::repeatIn: return repeatIn(stmt);
        case Stmt::Kind::repeatFrom: return repeatFrom(stmt);
        case Stmt::Kind::exitRepeat: return Flow::exitRepeat;
        case Stmt::Kind::tryBlock: {
            // StepLimitReached is a different type and passes this handler, so a script can't
            // outlast its limit with try. Variables set before the error keep their new values.
            try {
                return execBlock(stmt.body);
            } catch (const RuntimeError&) {
                return Flow::normal;  // tell scopes inside have been left by now
            }
        }
        case Stmt::Kind::returnValue:
            returned_ = stmt.args.empty() ? std::nullopt : std::optional<Value>(evalResolved(*stmt.args[0]));
            return Flow::returned;
        case Stmt::Kind::setVariable: {
            // Not resolved: copying a loop variable copies the reference, which is looked up again
            // when the new variable is read.
            Value value = eval(*stmt.args[0]);
            if (value.is<WindowsRef>()) {
                // Setting a variable to an element list gets the elements now.
                std::vector<Value> items;
                // The elements hold window ids, not positions, so they go on naming the same
                // windows after the order changes.
                for (const int id : windowIds(stmt.line)) items.emplace_back(WindowRef{id});
                value = ListValue{std::make_shared<const std::vector<Value>>(std::move(items))};
            }
            variables_[stmt.name] = std::move(value);
            return Flow::normal;
        }
        case Stmt::Kind::setProperty: {
            const Value value = evalResolved(*stmt.args[0]);
            // The value is evaluated before the object. A null second argument means the script
            // named no object, so the tell target is used.
            const Value object = stmt.args[1] ? evalResolved(*stmt.args[1]) : tellTarget(stmt.line);
            setProperty(stmt.property, object, value, stmt.line);
            return Flow::normal;
        }
        case Stmt::Kind::activate:
            if (auto error = host_.finder().activate()) fail(stmt.line, error->localizedDescription);
            return Flow::normal;
        case Stmt::Kind::open:
            open(evalResolved(*stmt.args[0]), stmt.line);
            return Flow::normal;
        case Stmt::Kind::cleanUp:
            cleanUp(evalResolved(*stmt.args[0]), *stmt.arrangeBy, stmt.line);
            return Flow::normal;
        case Stmt::Kind::delay: {
            const Value seconds = evalResolved(*stmt.args[0]);
            double wait = 0.0;
            if (const auto* i = seconds.get<std::int64_t>()) {
                wait = static_cast<double>(*i);
            } else if (const auto* d = seconds.get<double>()) {
                wait = *d;
            } else {
                fail(stmt.line, "Can't make " + describe(seconds) + " into type number.");
            }
            // A maximum of 0 lifts the cap. The check comes before the host is asked to wait, so a
            // delay that is too long fails at once.
            if (limits_.maxDelaySeconds > 0 && wait > limits_.maxDelaySeconds) {
                fail(stmt.line, "A delay of " + numberText(seconds) + " seconds is longer than a script may wait (" +
                                    std::to_string(static_cast<long long>(limits_.maxDelaySeconds)) + " seconds).");
            }
            if (auto error = host_.delay(wait > 0.0 ? wait : 0.0)) fail(stmt.line, *error);
            return Flow::normal;
        }
    }
    return Flow::normal;
}

// Binds the loop variable to a reference to each position, not to the element itself. If there
// were three windows at the start and one has gone, reading the third item fails in resolve.
Flow Evaluator::repeatIn(const Stmt& stmt) {
    Value container = eval(*stmt.args[0]);
    if (container.is<ItemRef>()) container = resolve(std::move(container), stmt.line);
    std::int64_t count = 0;
    if (const auto* list = container.get<ListValue>()) {
        count = static_cast<std::int64_t>(list->items->size());
    } else if (container.is<WindowsRef>()) {
        // The count is taken once; each item is looked up again when it is used.
        count = static_cast<std::int64_t>(windowIds(stmt.line).size());
    } else {
        fail(stmt.line, "Can't repeat with an item in " + describe(container) + ".");
    }
    // The references share this one copy of the container, so assigning to the list's variable
    // inside the body doesn't change what the loop walks over.
    const auto shared = std::make_shared<const Value>(std::move(container));
    for (std::int64_t i = 1; i <= count; ++i) {
        variables_[stmt.name] = ItemRef{shared, i};
        const Flow flow = execBlock(stmt.body);
        if (flow == Flow::exitRepeat) break;
        if (flow == Flow::returned) return flow;
    }
    return Flow::normal;
}

// The bounds and the step are evaluated once. From 1 to 10 by 4 gives 1, 5 and 9; from 5 to 1 by
// -2 gives 5, 3 and 1; from 3 to 1 by 1 runs nothing. Assigning to the loop variable in the body
// doesn't alter the count, which is kept in i.
Flow Evaluator::repeatFrom(const Stmt& stmt) {
    const std::int64_t from = wholeNumber(evalResolved(*stmt.args[0]), stmt.line);
    const std::int64_t to = wholeNumber(evalResolved(*stmt.args[1]), stmt.line);
    const std::int64_t by = stmt.args.size() > 2 ? wholeNumber(evalResolved(*stmt.args[2]), stmt.line) : 1;
    if (by == 0) fail(stmt.line, "A repeat loop can't count by 0.");
    for (std::int64_t i = from; by > 0 ? i <= to : i >= to;) {
        variables_[stmt.name] = i;
        const Flow flow = execBlock(stmt.body);
        if (flow == Flow::exitRepeat) break;
        if (flow == Flow::returned) return flow;
        // Stops before i += by could overflow, which is undefined for signed integers. With i at
        // the maximum and a step of 1, the test i > max - 1 holds and the loop ends.
        if (by > 0 ? i > std::numeric_limits<std::int64_t>::max() - by
                   : i < std::numeric_limits<std::int64_t>::min() - by) {
            break;
        }
        i += by;
    }
    return Flow::normal;
}

namespace {

// A parse error returns before the host is used, so scriptEnded is called just for scripts that
// began to run.
ScriptOutcome parseAndRun(std::string_view source, ScriptHost& host, RunLimits limits) {
    ScriptOutcome outcome;
    auto parsed = parseScript(source);
    if (auto* error = std::get_if<ScriptError>(&parsed)) {
        outcome.error = *error;
        return outcome;
    }
    try {
        Evaluator evaluator(host, limits);
        const std::optional<Value> returned = evaluator.run(std::get<Program>(parsed));
        // Text, numbers and booleans become the result; for other values, such as a window or a
        // list, it stays unset.
        if (returned) {
            if (const auto* text = returned->get<std::string>()) {
                outcome.result = *text;
            } else if (returned->is<std::int64_t>() || returned->is<double>()) {
                outcome.result = numberText(*returned);
            } else if (const auto* flag = returned->get<bool>()) {
                outcome.result = *flag ? "true" : "false";
            }
        }
    } catch (const RuntimeError& error) {
        outcome.error = ScriptError{ScriptError::Kind::runtime, error.line, error.message};
    } catch (const StepLimitReached& stop) {
        outcome.error = ScriptError{ScriptError::Kind::runtime, stop.line, "The script ran too long and was stopped."};
    }
    // However it stopped, the script is over for Finder too.
    if (auto owed = host.finder().scriptEnded(); owed && !outcome.error) {
        const int lastLine = 1 + static_cast<int>(std::count(source.begin(), source.end(), '\n'));
        outcome.result.reset();
        outcome.error = ScriptError{ScriptError::Kind::runtime, lastLine, owed->localizedDescription};
    }
    return outcome;
}

}  // namespace
}  // namespace detail

ScriptOutcome runScript(std::string_view source, ScriptHost& host, RunLimits limits) {
    try {
        return detail::parseAndRun(source, host, limits);
    } catch (const std::bad_alloc&) {
        // The script's values took more memory than there is: its error, not the process's end.
        return ScriptOutcome{std::nullopt, ScriptError{ScriptError::Kind::runtime, 1, "Out of memory."}};
    }
}

}  // namespace quorvel::finder
