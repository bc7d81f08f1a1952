// Scripts written to break the interpreter: each ends in an answer or an
// error that names its line, never in a crash, a hang or a lost process.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "FinderTestSupport.h"
#include "finder/FinderSession.h"

namespace quorvel::finder::test {
namespace {

// Builds one flat expression without parentheses: chain("1", "=", 3) gives "return 1 = 1 = 1". Its
// depth therefore comes only from how the parser nests repeated operators.
std::string chain(const std::string& term, const std::string& op, int terms) {
    std::string source = "return " + term;
    for (int i = 1; i < terms; ++i) source += " " + op + " " + term;
    return source;
}

class HostileScript : public TempHome {
protected:
    // Every call gets a fresh MemoryHost, so no state passes between scripts. Tests that look at
    // host.delays afterwards make their own host instead.
    ScriptOutcome run(const std::string& source, RunLimits limits = {}) {
        MemoryHost host(desktop());
        return runScript(source, host, limits);
    }
};

TEST_F(HostileScript, LongOperatorChainsAreRefusedAsTooDeepButShortOnesRun) {
    struct Case {
        const char* term;
        const char* op;
        const char* shortAnswer;  // of a chain of 100 terms
    };
    // Comparison chains end in false because the first 1 = 1 gives true, and true compared with
    // the next 1 gives false from then on. A null answer marks the joining case, whose result is
    // 100 letters.
    const Case cases[] = {
        {"\"a\"", "&", nullptr}, {"true", "and", "true"}, {"false", "or", "false"},
        {"1", "=", "false"},     {"\"a\"", "is", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.op);
        const ScriptOutcome long_ = run(chain(c.term, c.op, 20000));
        ASSERT_TRUE(long_.error);
        // The syntax kind shows that the chain is turned down while parsing, before any of it
        // runs.
        EXPECT_EQ(long_.error->kind, ScriptError::Kind::syntax);
        EXPECT_EQ(long_.error->message, "The script is nested too deeply.");

        const ScriptOutcome short_ = run(chain(c.term, c.op, 100));
        ASSERT_FALSE(short_.error) << short_.error->describe();
        EXPECT_EQ(short_.result, c.shortAnswer ? std::string(c.shortAnswer) : std::string(100, 'a'));
    }
    // A coercion adds a type after the value instead of another term, so chain() cannot build this
    // form of nesting.
    std::string coercions = "return \"a\"";
    for (int i = 0; i < 20000; ++i) coercions += " as text";
    const ScriptOutcome coerced = run(coercions);
    ASSERT_TRUE(coerced.error);
    EXPECT_EQ(coerced.error->message, "The script is nested too deeply.");
}

TEST_F(HostileScript, TextThatKeepsDoublingStopsWithAnErrorAtItsLine) {
    const ScriptOutcome outcome = run("set s to \"ab\"\nrepeat with i from 1 to 100\n  set s to s & s\nend repeat\nreturn s");
    ASSERT_TRUE(outcome.error);
    // The text starts at 2 bytes and doubles each pass. After 23 passes it is exactly 16777216
    // bytes, which is still allowed; the 24th would make 33554432 and fails, long before the 100
    // passes are up.
    EXPECT_EQ(outcome.error->line, 3);
    EXPECT_EQ(outcome.error->message, "The text would be longer than 16777216 bytes.");
}

// Finder whose model cannot be had: every allocation would fail.
class StarvedHost : public MemoryHost {
public:
    using MemoryHost::MemoryHost;
    // Throwing from a host call raises bad_alloc in the middle of a running script without using
    // up real memory, so runScript has to turn the exception into an outcome.
    std::optional<std::string> delay(double) override { throw std::bad_alloc(); }
};

TEST_F(HostileScript, RunningOutOfMemoryIsTheScriptsErrorNotTheProcesssEnd) {
    StarvedHost host(desktop());
    const ScriptOutcome outcome = runScript("delay 1", host);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->message, "Out of memory.");
    EXPECT_FALSE(outcome.result);
}

TEST_F(HostileScript, DelaysBeyondTheBoundFailAndHugeSleepsDoNotOverflow) {
    MemoryHost host(desktop());
    const ScriptOutcome bounded = runScript("delay 1e300", host, kBoundedRun);
    ASSERT_TRUE(bounded.error);
    EXPECT_EQ(bounded.error->message, "A delay of 1e+300 seconds is longer than a script may wait (3600 seconds).");
    // The bound is checked before the host is asked to wait. The same host serves the next script,
    // so its list then holds 2.5 alone.
    EXPECT_TRUE(host.delays.empty());
    EXPECT_FALSE(runScript("delay 2.5\nreturn 1", host, kBoundedRun).error);
    EXPECT_EQ(host.delays, std::vector<double>{2.5});

    // The real sleeper's duration: saturated, never negative, never wrapped.
    const auto century = std::chrono::hours(24 * 365 * 100);
    // A hundred years is about 3.15e18 nanoseconds, which still fits a signed 64-bit count, so the
    // comparison itself cannot overflow.
    EXPECT_GE(sleepDuration(1e300), century);
    EXPECT_GE(sleepDuration(std::numeric_limits<double>::infinity()), century);
    EXPECT_EQ(sleepDuration(-5), std::chrono::nanoseconds(0));
    EXPECT_EQ(sleepDuration(std::nan("")), std::chrono::nanoseconds(0));
    EXPECT_EQ(sleepDuration(1.5), std::chrono::milliseconds(1500));
}

TEST_F(HostileScript, EndlessLoopsStopAtTheStepBound) {
    // The limit of 1000 is far below the billion passes asked for, so the script can end early
    // only by counting steps.
    const ScriptOutcome outcome = run("repeat with i from 1 to 1000000000\nset x to i\nend repeat", {1000, 0});
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->message, "The script ran too long and was stopped.");
    // The run above brings its own limits, so this separately checks that kBoundedRun sets a step
    // limit.
    EXPECT_GT(kBoundedRun.maxSteps, 0u);
}

TEST_F(HostileScript, AByteOrderMarkStartsAScriptButNowhereElse) {
    EXPECT_EQ(run("\xEF\xBB\xBFreturn 1").result, "1");
    const ScriptOutcome inside = run("return 1\n\xEF\xBB\xBFreturn 2");
    ASSERT_TRUE(inside.error);
    EXPECT_EQ(inside.error->line, 2);
}

// A locale whose decimal separator is a comma, compiled into a temporary
// folder: Qt puts the user's locale in force, and the numbers of a script
// must read the same under it.
class CommaLocale : public HostileScript {
protected:
    void SetUp() override {
        // The base class goes first, because path() needs the temporary home.
        HostileScript::SetUp();
        const std::string folder = path("locales");
        ::mkdir(folder.c_str(), 0700);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << "localedef (Debian package locales) is needed";
        ::setenv("LOCPATH", folder.c_str(), 1);
        // LOCPATH has to be set before this call, since the C library looks there when it loads
        // the locale. Only LC_NUMERIC changes.
        ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
        // With a comma as separator, strtod stops at the point and gives 45, which proves that the
        // locale took effect.
        ASSERT_EQ(std::strtod("45.5", nullptr), 45.0) << "the comma locale is not in force";
    }

    void TearDown() override {
        // Locale and environment belong to the whole process and would leak into later tests.
        // gtest also calls TearDown after a failed ASSERT in SetUp.
        std::setlocale(LC_NUMERIC, "C");
        ::unsetenv("LOCPATH");
        HostileScript::TearDown();
    }
};

TEST_F(CommaLocale, NumbersInScriptsReadAndPrintAsInTheCLocale) {
    EXPECT_EQ(run("return 45.5").result, "45.5");
    EXPECT_EQ(run("return 1.5e3").result, "1500.0");
    // Read as 45, the number would not be greater than 45, so this catches a misread that printing
    // could hide.
    EXPECT_EQ(run("return 45.5 > 45").result, "true");
    // Twenty nines exceed a 64-bit integer, so the number becomes a real and rounds to 1e+20.
    EXPECT_EQ(run("return 99999999999999999999").result, "1e+20");
    MemoryHost host(desktop());
    ASSERT_FALSE(runScript("delay 0.25", host).error);
    EXPECT_EQ(host.delays, std::vector<double>{0.25});
}

}  // namespace
}  // namespace quorvel::finder::test
