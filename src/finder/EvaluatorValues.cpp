/*
 * Evaluates expressions to Values and holds the rules for converting, comparing and joining them.
 * eval may hand back a loop item as a reference; evalResolved passes it through resolve, which
 * looks up the present element, and most operators work on that result. Conversions are strict:
 * truth, wholeNumber and asText either give the wanted type or throw through fail with the script
 * line. Variables and tell targets are read from the Evaluator, and window lists are fetched from
 * Finder when they are needed.
 */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "finder/EvaluatorImpl.h"
#include "finder/TextRules.h"

namespace quorvel::finder::detail {
namespace {

// Booleans don't count as numbers.
bool isNumber(const Value& v) { return v.is<std::int64_t>() || v.is<double>(); }

// The caller must have checked isNumber; for another kind the second get gives null, which is then
// dereferenced.
double asDouble(const Value& v) {
    if (const auto* i = v.get<std::int64_t>()) return static_cast<double>(*i);
    return *v.get<double>();
}

// Equality doesn't fail on mismatched kinds: the text "1" and the number 1 are simply unequal.
// Integers and reals are the exception and compare by value, so 1 equals 1.0.
bool sameValue(const Value& a, const Value& b) {
    if (isNumber(a) && isNumber(b)) {
        // Two integers are compared as integers because a double can't tell neighbouring values
        // apart above 2 to the 53rd.
        if (a.is<std::int64_t>() && b.is<std::int64_t>()) return *a.get<std::int64_t>() == *b.get<std::int64_t>();
        return asDouble(a) == asDouble(b);
    }
    // From here on both sides hold the same kind, which is what allows b's get to be dereferenced
    // unchecked below.
    if (a.v.index() != b.v.index()) return false;
    if (const auto* x = a.get<std::string>()) return textEquals(*x, *b.get<std::string>());
    if (const auto* x = a.get<bool>()) return *x == *b.get<bool>();
    if (a.is<MissingValue>() || a.is<ApplicationRef>() || a.is<DesktopRef>()) return true;
    if (const auto* x = a.get<WindowRef>()) return x->id == b.get<WindowRef>()->id;
    if (const auto* x = a.get<IconViewOptionsRef>()) return x->windowId == b.get<IconViewOptionsRef>()->windowId;
    if (const auto* x = a.get<FolderRef>()) return x->path == b.get<FolderRef>()->path;
    if (const auto* x = a.get<FileRef>()) return x->path == b.get<FileRef>()->path;
    if (const auto* x = a.get<AliasRef>()) return x->path == b.get<AliasRef>()->path;
    if (const auto* x = a.get<ViewConstant>()) return x->view == b.get<ViewConstant>()->view;
    if (const auto* x = a.get<ArrangementConstant>()) return x->by == b.get<ArrangementConstant>()->by;
    return false;  // lists and element lists are not compared here
}

}  // namespace

// The value must be an integer or a real, as the second get is not checked.
std::string numberText(const Value& value) {
    if (const auto* i = value.get<std::int64_t>()) return std::to_string(*i);
    // The same digits whatever the process's locale (Qt adopts the user's).
    char buffer[64];
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 is written 0.3. Digits, sign,
    // point and exponent fit well within the buffer.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, *value.get<double>(), std::chars_format::general, 15);
    std::string text(buffer, written.ptr);
    // Keeps a real recognisable as one: 2.0 comes out as "2" and becomes "2.0". Text with an
    // exponent, such as 1e+20, is left alone, and the n in the search set does the same for inf
    // and nan.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

// Gives the value as it stands, so a loop variable comes back as an ItemRef. Callers that need the
// element itself must use evalResolved.
Value Evaluator::eval(const Expr& expr) {
    switch (expr.kind) {
        case Expr::Kind::text: return expr.text;
        case Expr::Kind::integer: return expr.integer;
        case Expr::Kind::real: return expr.real;
        case Expr::Kind::boolean: return expr.integer != 0;
        case Expr::Kind::missingValue: return MissingValue{};
        case Expr::Kind::variable: {
            const auto it = variables_.find(expr.text);
            if (it == variables_.end()) fail(expr.line, "The variable " + expr.text + " is not defined.");
            return it->second;
        }
        case Expr::Kind::property: {
            // Without an object of its own, the property belongs to the nearest fitting tell
            // target.
            const Value object = expr.args.empty() ? tellTarget(expr.line) : evalResolved(*expr.args[0]);
            return property(expr.property, object, expr.line);
        }
        case Expr::Kind::countOf: return countOf(resolve(eval(*expr.args[0]), expr.line), expr.line);
        case Expr::Kind::textRange: return textRange(expr);
        case Expr::Kind::windowAt:
            return windowAt(expr.finderWindowsOnly, wholeNumber(evalResolved(*expr.args[0]), expr.line), expr.line);
        case Expr::Kind::frontWindow: {
            const std::vector<int> ids = windowIds(expr.line);
            if (ids.empty()) {
                fail(expr.line, expr.finderWindowsOnly ? "Can't get front Finder window." : "Can't get front window.");
            }
            return WindowRef{ids.front()};
        }
        // Fetches nothing yet. The windows are listed when the reference is counted, indexed or
        // assigned to a variable.
        case Expr::Kind::windows: return WindowsRef{expr.finderWindowsOnly};
        case Expr::Kind::desktop: return DesktopRef{};
        case Expr::Kind::application: return ApplicationRef{};
        // Takes the path as given; the disk is first consulted when the file is coerced to an
        // alias or opened.
        case Expr::Kind::posixFile: {
            const Value path = evalResolved(*expr.args[0]);
            const auto* text = path.get<std::string>();
            if (text == nullptr) fail(expr.line, "Can't make " + describe(path) + " into type file.");
            return FileRef{*text};
        }
        case Expr::Kind::view: return ViewConstant{expr.view};
        case Expr::Kind::arrangement: return ArrangementConstant{expr.arrangeBy};
        case Expr::Kind::coerce: return coerce(evalResolved(*expr.args[0]), expr.text, expr.line);
        case Expr::Kind::binary: return binary(expr);
        case Expr::Kind::negate: {
            const Value operand = evalResolved(*expr.args[0]);
            if (const auto* i = operand.get<std::int64_t>()) {
                // The smallest integer has no positive counterpart in 64 bits, so its negation is
                // given as a real instead of overflowing.
                if (*i == std::numeric_limits<std::int64_t>::min()) return -static_cast<double>(*i);
                return -*i;
            }
            if (const auto* d = operand.get<double>()) return -*d;
            fail(expr.line, "Can't make " + describe(operand) + " into type number.");
        }
        case Expr::Kind::logicalNot: return !truth(evalResolved(*expr.args[0]), expr.line);
    }
    fail(expr.line, "Unknown expression.");
}

// Follows item references until something else is reached, and returns other values unchanged. An
// element list is not expanded here; it stays a WindowsRef.
Value Evaluator::resolve(Value value, int line) {
    while (const auto* item = value.get<ItemRef>()) {
        const Value& container = *item->container;
        const std::int64_t index = item->index;
        if (const auto* list = container.get<ListValue>()) {
            const auto size = static_cast<std::int64_t>(list->items->size());
            if (index < 1 || index > size) fail(line, "Can't get " + describe(value) + ".");
            value = (*list->items)[static_cast<std::size_t>(index - 1)];
        } else if (container.is<WindowsRef>()) {
            // The window is picked by its present position, so if the order changes during a loop,
            // the same reference can give another window.
            const std::vector<int> ids = windowIds(line);
            if (index < 1 || index > static_cast<std::int64_t>(ids.size())) fail(line, "Can't get " + describe(value) + ".");
            value = WindowRef{ids[static_cast<std::size_t>(index - 1)]};
        } else {
            fail(line, "Can't get " + describe(value) + ".");
        }
    }
    return value;
}

// There is no conversion from numbers or text: a condition of 1 or "true" is an error.
bool Evaluator::truth(const Value& value, int line) {
    if (const auto* flag = value.get<bool>()) return *flag;
    fail(line, "Can't make " + describe(value) + " into type boolean.");
}

// Accepts reals that have no fraction: 3.0 gives 3, while 3.5 and the text "3" fail.
std::int64_t Evaluator::wholeNumber(const Value& value, int line) {
    if (const auto* i = value.get<std::int64_t>()) return *i;
    if (const auto* d = value.get<double>()) {
        // The bound of 9.0e18 lies below 2 to the 63rd, about 9.22e18, so the cast can't leave the
        // integer range. Infinity and NaN are refused too, as casting them is undefined.
        if (std::isfinite(*d) && std::floor(*d) == *d && std::fabs(*d) < 9.0e18) return static_cast<std::int64_t>(*d);
    }
    fail(line, "Can't make " + describe(value) + " into type integer.");
}

// Lists, windows, files and missing value have no text form here and fail.
std::string Evaluator::asText(const Value& value, int line) {
    if (const auto* text = value.get<std::string>()) return *text;
    if (isNumber(value)) return numberText(value);
    if (const auto* flag = value.get<bool>()) return *flag ? "true" : "false";
    fail(line, "Can't make " + describe(value) + " into type text.");
}

Value Evaluator::countOf(const Value& value, int line) {
    if (const auto* list = value.get<ListValue>()) return static_cast<std::int64_t>(list->items->size());
    if (value.is<WindowsRef>()) return static_cast<std::int64_t>(windowIds(line).size());
    // Counts code points, not bytes: a character stored as two UTF-8 bytes counts once.
    if (const auto* text = value.get<std::string>()) return static_cast<std::int64_t>(decodeUtf8(*text).size());
    fail(line, "Can't get count of " + describe(value) + ".");
}

// Both ends are inclusive and may come in either order. For "hello", 2 thru -1 turns -1 into 5 + 1
// - 1 = 5 and takes four characters from offset 1, giving "ello"; 4 thru 2 gives the same as 2
// thru 4.
Value Evaluator::textRange(const Expr& expr) {
    const Value fromValue = evalResolved(*expr.args[0]);
    const Value toValue = evalResolved(*expr.args[1]);
    const Value source = evalResolved(*expr.args[2]);
    const std::int64_t from = wholeNumber(fromValue, expr.line);
    const std::int64_t to = wholeNumber(toValue, expr.line);
    const auto* text = source.get<std::string>();
    if (text == nullptr) fail(expr.line, "Can't get text of " + describe(source) + ".");
    // Decoded first so that indices count code points and a cut can't fall inside a multibyte
    // character.
    const std::u32string characters = decodeUtf8(*text);
    const auto size = static_cast<std::int64_t>(characters.size());
    // Negative indices count from the end: -1 is the last character.
    const std::int64_t first = from < 0 ? size + 1 + from : from;
    const std::int64_t last = to < 0 ? size + 1 + to : to;
    // Ends outside the text are an error and are not clipped. Index 0 fails, and so does every
    // range of an empty text.
    if (first < 1 || first > size || last < 1 || last > size) {
        fail(expr.line, "Can't get text " + std::to_string(from) + " thru " + std::to_string(to) + " of " +
                            describe(source) + ".");
    }
    const std::int64_t low = std::min(first, last);
    const std::int64_t high = std::max(first, last);
    return encodeUtf8(std::u32string_view(characters).substr(static_cast<std::size_t>(low - 1),
                                                             static_cast<std::size_t>(high - low + 1)));
}

Value Evaluator::binary(const Expr& expr) {
    const int line = expr.line;
    // Handled before both sides are evaluated, because the right side must be left alone when the
    // left decides the result. An error in a skipped right side therefore doesn't occur.
    if (expr.op == BinaryOp::logicalAnd || expr.op == BinaryOp::logicalOr) {
        const bool left = truth(evalResolved(*expr.args[0]), line);
        if (expr.op == BinaryOp::logicalAnd && !left) return false;
        if (expr.op == BinaryOp::logicalOr && left) return true;
        return truth(evalResolved(*expr.args[1]), line);
    }
    const Value left = evalResolved(*expr.args[0]);
    const Value right = evalResolved(*expr.args[1]);
    switch (expr.op) {
        // The left side must already be text, while the right is converted: "a" & 1 gives "a1",
        // but 1 & "a" fails.
        case BinaryOp::concat: {
            if (!left.is<std::string>()) {
                fail(line, "Can't join " + describe(left) + " and " + describe(right) + ": \u201c&\u201d joins text here.");
            }
            const std::string& head = *left.get<std::string>();
            const std::string tail = asText(right, line);
            // Checked before joining, so the oversized text is never built. A result of exactly
            // the limit is allowed.
            if (head.size() + tail.size() > kMaxTextBytes) {
                fail(line, "The text would be longer than " + std::to_string(kMaxTextBytes) + " bytes.");
            }
            return head + tail;
        }
        case BinaryOp::equal: return sameValue(left, right);
        case BinaryOp::notEqual: return !sameValue(left, right);
        // Both sides are converted to text, so the number 12 starts with 1.
        case BinaryOp::startsWith: return textStartsWith(asText(left, line), asText(right, line));
        case BinaryOp::endsWith: return textEndsWith(asText(left, line), asText(right, line));
        default: break;
    }
    // Ordering is worked out once as negative, zero or positive, and the four operators below just
    // test its sign. Unlike equality, ordering a number against text is an error.
    int order = 0;
    if (isNumber(left) && isNumber(right)) {
        const double a = asDouble(left);
        const double b = asDouble(right);
        // Integers are compared exactly; the doubles are used when at least one side is a real.
        if (left.is<std::int64_t>() && right.is<std::int64_t>()) {
            const auto x = *left.get<std::int64_t>();
            const auto y = *right.get<std::int64_t>();
            order = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            order = a < b ? -1 : (a > b ? 1 : 0);
        }
    } else if (left.is<std::string>() && right.is<std::string>()) {
        order = textCompare(*left.get<std::string>(), *right.get<std::string>());
    } else {
        fail(line, "Can't compare " + describe(left) + " with " + describe(right) + ".");
    }
    switch (expr.op) {
        case BinaryOp::less: return order < 0;
        case BinaryOp::greater: return order > 0;
        case BinaryOp::lessOrEqual: return order <= 0;
        case BinaryOp::greaterOrEqual: return order >= 0;
        default: break;
    }
    fail(line, "Unknown operator.");
}

}  // namespace quorvel::finder::detail
