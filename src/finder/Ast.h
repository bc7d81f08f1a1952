#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finder/Arrangement.h"

namespace quorvel::finder {

// The properties of Finder objects that scripts may read or set.
enum class Property : std::uint8_t { currentView, iconViewOptions, arrangement, target, posixPath, window };

enum class BinaryOp : std::uint8_t {
    concat, equal, notEqual, less, greater, lessOrEqual, greaterOrEqual, startsWith, endsWith, logicalAnd, logicalOr
};

struct Expr {
    enum class Kind : std::uint8_t {
        text,         // `text`
        integer,      // `integer`
        real,         // `real`
        boolean,      // `integer` is 0 or 1
        missingValue,
        variable,     // `text` is the name in lower case
        property,     // `property` of args[0], or of the tell target when there is no argument
        countOf,      // args[0]
        textRange,    // text args[0] thru args[1] of args[2]
        windowAt,     // (Finder) window args[0]; `finderWindowsOnly`
        frontWindow,  // front (Finder) window
        windows,      // (every) (Finder) windows
        desktop,
        application,  // application args[0]
        posixFile,    // POSIX file args[0]
        view,         // `view`
        arrangement,  // arranged by `arrangeBy`, or not arranged
        coerce,       // args[0] as `text` ("alias" or "text")
        binary,       // args[0] `op` args[1]
        negate,       // -args[0]
        logicalNot,   // not args[0]
    };

    Kind kind = Kind::missingValue;
    int line = 0;
    std::string text;
    std::int64_t integer = 0;
    double real = 0.0;
    Property property = Property::target;
    BinaryOp op = BinaryOp::equal;
    ViewKind view = ViewKind::icon;
    std::optional<ArrangeBy> arrangeBy;
    bool finderWindowsOnly = false;
    std::vector<std::unique_ptr<Expr>> args;
};

struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

struct Stmt {
    enum class Kind : std::uint8_t {
        tell,         // tell args[0] / body / end tell
        ifElse,       // if args[0] then body else elseBody
        repeatIn,     // repeat with `name` in args[0]
        repeatFrom,   // repeat with `name` from args[0] to args[1] (by args[2])
        exitRepeat,
        tryBlock,     // try / body / end try
        returnValue,  // return (args[0])
        setVariable,  // set `name` to args[0]
        setProperty,  // set `property` (of args[1]) to args[0]
        activate,
        open,         // open args[0]
        cleanUp,      // clean up args[0] by `arrangeBy`
        delay,        // delay args[0]
    };

    Kind kind = Kind::activate;
    int line = 0;
    std::string name;
    Property property = Property::target;
    std::optional<ArrangeBy> arrangeBy;
    std::vector<std::unique_ptr<Expr>> args;
    Block body;
    Block elseBody;
};

struct Program {
    Block body;
};

}  // namespace quorvel::finder
