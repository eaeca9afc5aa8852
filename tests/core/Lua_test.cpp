/*
 * Drives the Lua wrapper through a live interpreter and checks what scripts and C++ callers see:
 * number text, open libraries, loaders, error reports and the stack top. Chunks leave their
 * results in Lua globals, which the fixture's helpers read back as text or as a type. Errors that
 * reach the wrapper's reporting end up in one shared list through the function registered as
 * _ALERT, so tests count its entries to tell a reported error from a silent or caught one. The
 * fixture empties that list before it opens the state and closes the state after each test; the
 * tests without the fixture manage without it.
 */
#include "core/Lua.h"

#include "support/StderrCapture.h"
#include "support/TestEnvironment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using TestEnvironment::StderrCapture;
using TestEnvironment::TempDir;

namespace {

// Outlives each test, so SetUp has to empty it before counts mean anything.
std::vector<std::string> alerts;

// The returned 0 is the number of Lua results, so the message is recorded and nothing goes back to
// the script.
int RecordAlert() {
    alerts.push_back(Lua::CheckString(1));
    return 0;
}

// The error text is formatted printf-style, so tests look for "kaboom 42".
int ThrowsError() { throw Error("kaboom %d", 42); }

// Arguments are checked in order: typed(1, {}) passes the first check and fails at the second,
// which gives "bad argument #2".
int WantsNumberThenString() {
    Lua::CheckNumber(1);
    Lua::CheckString(2);
    return 0;
}

// Returns 1 because the pushed sum is its single result. A numeric string passes CheckNumber, so
// add(2, '3') gives 5.
int AddsNumbers() {
    Lua::PushNumber(Lua::CheckNumber(1) + Lua::CheckNumber(2));
    return 1;
}

class LuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        alerts.clear();
        Lua::Open();
        // Needs the state that Open has just made. Without this global, error messages go to
        // stderr and alerts stays empty.
        Lua::Register("_ALERT", RecordAlert);
    }
    void TearDown() override { Lua::Close(); }

    // The global name as text, or "(none)".
    static std::string Global(const char* name) {
        // Restores the stack top on return. The result string is built before the block is
        // destroyed, so the text is copied while its value is still on the stack.
        Lua::StackBlock block;
        Lua::PushGlobal(name);
        const char* text = Lua::ToString(-1);
        // ToString gives null for nil and for tables, so "(none)" stands for either; TypeOfGlobal
        // tells them apart.
        return text != nullptr ? text : "(none)";
    }
    static Lua::Type TypeOfGlobal(const char* name) {
        Lua::StackBlock block;
        Lua::PushGlobal(name);
        return Lua::TypeOf(-1);
    }
    // Runs chunk, expecting it to succeed.
    static void Run(const char* chunk) { ASSERT_TRUE(Lua::DoString(chunk)) << chunk; }
};

TEST(LuaNumberToText, WholeNumbersHaveNoPointAndOthersTheShortestFloatForm) {
    // 16777217 is 2^24 + 1, which a float cannot hold, so whole numbers must be written from the
    // double. A third needs just eight digits to read back as the same float, and negative zero
    // loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {80, "80"},
        {0, "0"},
        {-0.0, "0"},
        {-75, "-75"},
        {25000, "25000"},
        {16777217, "16777217"},
        {1e18, "1000000000000000000"},
        {0.6, "0.6"},
        {static_cast<float>(0.6), "0.6"},
        {static_cast<float>(1.2), "1.2"},
        {0.5, "0.5"},
        {-2.75, "-2.75"},
        {1.0 / 3.0, "0.33333333"},
        {static_cast<float>(1e-7), "1e-07"},
        {1e300, "1.0000000000000001e+300"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
        {NAN, "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lua::NumberToText(c.value), c.text) << c.value;
        // Leaves out infinities, NaN, which never equals itself, and 1e300, which is beyond the
        // range of float.
        if (std::isfinite(c.value) && std::fabs(c.value) < 1e30) {
            EXPECT_EQ(strtof(Lua::NumberToText(c.value).c_str(), nullptr), static_cast<float>(c.value)) << c.value;
        }
    }
}

TEST_F(LuaTest, OnlyTheBaseAndMathLibrariesAreOpen) {
    Run("r_math = type(math.floor); r_print = type(print); r_pcall = type(pcall)");
    EXPECT_EQ(Global("r_math"), "function");
    EXPECT_EQ(Global("r_print"), "function");
    EXPECT_EQ(Global("r_pcall"), "function");
    for (const char* library : {"string", "io", "os", "package", "debug", "require", "utf8", "coroutine", "table"})
        EXPECT_EQ(TypeOfGlobal(library), Lua::Type::Nil) << library;
}

TEST_F(LuaTest, NumericStringsTakePartInArithmetic) {
    // In Lua / and ^ give floats, yet 3.0 and 8.0 must read back as "3" and "8". '7' // 2 floors
    // 3.5 to 3, and the spaces around ' 4 ' are accepted.
    Run("a = '2' + 1  b = 10 - ' 4 '  c = '3' * '4'  d = -'5'  e = '7' // 2  f = '1.5' / '0.5'  g = '2' ^ 3  h = '7' % 4");
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"a", "3"}, {"b", "6"}, {"c", "12"}, {"d", "-5"}, {"e", "3"}, {"f", "3"}, {"g", "8"}, {"h", "3"}};
    for (const auto& c : cases) EXPECT_EQ(Global(c.name), c.value) << c.name;
    EXPECT_FALSE(Lua::DoString("x = 'abc' + 1"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("attempt to perform arithmetic on a string value"), std::string::npos) << alerts[0];
    // The string library is not open, so a string has no rep method even though its arithmetic
    // works.
    EXPECT_FALSE(Lua::DoString("x = ('abc'):rep(2)"));
}

TEST_F(LuaTest, PrecompiledChunksAreRefusedEverywhere) {
    TempDir dir;
    // The explicit length, 5 + 1 + 5 = 11 bytes, keeps the zero byte and what follows it; without
    // a length the string would end there.
    dir.Write("binary.luac", std::string("\x1bLuaT\x00 junk", 11));
    const std::string path = dir.File("binary.luac");

    EXPECT_FALSE(Lua::DoFile(path.c_str()));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("binary chunk"), std::string::npos) << alerts[0];

    // Handing the path over as a global avoids escaping it inside the chunk's source.
    Lua::PushString(path.c_str());
    Lua::SetGlobal("binary_path");
    // Lua reads \27 as the escape byte 0x1b. Modes 'b' and 'bt' ask for binary chunks and are
    // still refused. load and loadfile return nil and a message without an alert, while dofile
    // reports, taking the count from 1 to 2.
    Run("f1, e1 = loadfile(binary_path, 'b')  f2, e2 = load('\\27Lua', 'chunk', 'bt')  r3 = dofile(binary_path)");
    EXPECT_EQ(Global("f1"), "(none)");
    EXPECT_NE(Global("e1").find("binary chunk"), std::string::npos) << Global("e1");
    EXPECT_EQ(Global("f2"), "(none)");
    EXPECT_NE(Global("e2").find("binary chunk"), std::string::npos) << Global("e2");
    EXPECT_EQ(Global("r3"), "(none)");
    EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(LuaTest, TextChunksLoadThroughEveryLoader) {
    TempDir dir;
    dir.Write("script.lua", "from_file = 7  return 5, 6");
    Lua::PushString(dir.File("script.lua").c_str());
    Lua::SetGlobal("script_path");
    // dofile must pass on both values the script returns, and loadfile must give a function
    // without running it.
    Run("f = load('return 1 + 1')  loaded = f()  a, b = dofile(script_path)  g = type(loadfile(script_path))");
    EXPECT_EQ(Global("loaded"), "2");
    EXPECT_EQ(Global("a"), "5");
    EXPECT_EQ(Global("b"), "6");
    EXPECT_EQ(Global("from_file"), "7");
    EXPECT_EQ(Global("g"), "function");
    EXPECT_TRUE(alerts.empty());
}

TEST_F(LuaTest, MissingFilesAreSilentAndFailingFilesReportOnce) {
    TempDir dir;
    dir.Write("bad.lua", "x = = 1");
    dir.Write("fails.lua", "before = 1  error('stopped here')  after = 1");
    // A missing file fails without an alert, unlike one that is found but does not compile or run.
    EXPECT_FALSE(Lua::DoFile(dir.File("missing.lua").c_str()));
    EXPECT_TRUE(alerts.empty());

    EXPECT_FALSE(Lua::DoFile(dir.File("bad.lua").c_str()));
    EXPECT_FALSE(Lua::DoFile(dir.File("fails.lua").c_str()));
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[1].find("stopped here"), std::string::npos) << alerts[1];
    // Assignments made before the error stay; a failing chunk is not rolled back.
    EXPECT_EQ(Global("before"), "1");
    EXPECT_EQ(Global("after"), "(none)");

    Lua::PushString(dir.File("missing.lua").c_str());
    Lua::SetGlobal("missing_path");
    // Run also asserts that dofile on a missing file raises no error in the calling script.
    Run("r = dofile(missing_path)");
    EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(LuaTest, ChunkErrorsGoToAlertAndTheStateGoesOn) {
    EXPECT_FALSE(Lua::DoString("error('first')"));
    EXPECT_FALSE(Lua::DoString("this is not lua"));
    Run("still = 'working'");
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[0].find("first"), std::string::npos);
    EXPECT_EQ(Global("still"), "working");
    EXPECT_EQ(Lua::GetTop(), 0);
}

TEST_F(LuaTest, AlertFallsBackToStderrWhenMissingOrFailing) {
    Lua::PushNil();
    Lua::SetGlobal("_ALERT");
    {
        // The inner scope ends this capture before the second one begins.
        StderrCapture stderrCapture;
        EXPECT_FALSE(Lua::DoString("error('to stderr')"));
        EXPECT_NE(stderrCapture.Text().find("to stderr"), std::string::npos);
    }

    // The handler itself fails here, so both its own error and the original message must reach
    // stderr.
    Run("_ALERT = function(m) error('alert broke') end");
    StderrCapture stderrCapture;
    EXPECT_FALSE(Lua::DoString("error('original')"));
    const std::string output = stderrCapture.Text();
    EXPECT_NE(output.find("original"), std::string::npos) << output;
    EXPECT_NE(output.find("alert broke"), std::string::npos) << output;
    EXPECT_EQ(Lua::GetTop(), 0);
}

TEST_F(LuaTest, ErrorsThrownByRegisteredFunctionsBecomeLuaErrors) {
    Lua::Register("boom", ThrowsError);
    Lua::Register("typed", WantsNumberThenString);
    Lua::Register("add", AddsNumbers);

    EXPECT_FALSE(Lua::DoString("boom()"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("kaboom 42"), std::string::npos) << alerts[0];

    // Errors caught by pcall never reach _ALERT, so the count stays at the 1 left by the bare
    // boom(). The false in ok reads as "0".
    Run("ok, message = pcall(boom)  ok2, message2 = pcall(typed, 1, {})  sum = add(2, '3')");
    EXPECT_EQ(Global("ok"), "0");
    EXPECT_NE(Global("message").find("kaboom 42"), std::string::npos);
    EXPECT_NE(Global("message2").find("bad argument #2 to 'typed' (string expected)"), std::string::npos)
        << Global("message2");
    EXPECT_EQ(Global("sum"), "5");
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(LuaTest, ValuesConvertAsSettingsRead) {
    Run("i = 80  f = 0.6  t = true  n = '12.5'  s = 'abc'  tab = {}");
    // A numeric string keeps its String type but converts to 12.5. Text that is no number, tables
    // and nil convert to 0.
    const struct {
        const char* name;
        Lua::Type type;
        const char* text;
        double number;
    } cases[] = {
        {"i", Lua::Type::Number, "80", 80},      {"f", Lua::Type::Number, "0.6", 0.6},
        {"t", Lua::Type::Boolean, "1", 1},       {"n", Lua::Type::String, "12.5", 12.5},
        {"s", Lua::Type::String, "abc", 0},      {"tab", Lua::Type::Table, nullptr, 0},
        {"unset", Lua::Type::Nil, nullptr, 0},
    };
    for (const auto& c : cases) {
        Lua::StackBlock block;
        Lua::PushGlobal(c.name);
        EXPECT_EQ(Lua::TypeOf(-1), c.type) << c.name;
        EXPECT_DOUBLE_EQ(Lua::ToNumber(-1), c.number) << c.name;
        const char* text = Lua::ToString(-1);
        if (c.text == nullptr) EXPECT_EQ(text, nullptr) << c.name;
        else EXPECT_STREQ(text, c.text) << c.name;
    }
}

TEST_F(LuaTest, PushedNumbersPrintAsSettingsDo) {
    // 0.6f widened to double is about 0.60000002, so tostring must choose the short float form
    // while the stored value still equals 0.6f.
    Lua::PushFloat(0.6f);
    Lua::SetGlobal("single");
    Lua::PushFloat(25000.0f);
    Lua::SetGlobal("whole");
    Lua::PushNumber(4294901760.0);
    Lua::SetGlobal("colour");
    Run("a = tostring(single)  b = tostring(whole)  c = tostring(colour)");
    EXPECT_EQ(Global("a"), "0.6");
    EXPECT_EQ(Global("b"), "25000");
    EXPECT_EQ(Global("c"), "4294901760");
    Lua::StackBlock block;
    Lua::PushGlobal("single");
    EXPECT_EQ(static_cast<float>(Lua::ToNumber(-1)), 0.6f);
}

TEST_F(LuaTest, StackBlocksRestoreTheTopAndDoStringCanKeepResults) {
    {
        Lua::StackBlock block;
        int results = 0;
        // Asking for the count keeps the results on the stack. The trailing nil counts too, so
        // there are 3 and 'two' sits at -2.
        ASSERT_TRUE(Lua::DoString("return 1, 'two', nil", &results));
        EXPECT_EQ(results, 3);
        EXPECT_STREQ(Lua::ToString(-2), "two");
        Lua::PushNil();
        Lua::PushNil();
    }
    EXPECT_EQ(Lua::GetTop(), 0);
}

TEST_F(LuaTest, FieldsAndReferences) {
    Run("t = { inner = { leaf = 'x' }, n = 3 }");
    Lua::StackBlock block;
    Lua::PushGlobal("t");
    EXPECT_TRUE(Lua::ReplaceByField("inner"));
    EXPECT_TRUE(Lua::ReplaceByField("leaf"));
    EXPECT_STREQ(Lua::ToString(-1), "x");
    // The top is now the string 'x', which has no such field: the call returns false and leaves
    // nil in its place.
    EXPECT_FALSE(Lua::ReplaceByField("deeper"));
    EXPECT_EQ(Lua::TypeOf(-1), Lua::Type::Nil);

    Lua::PushGlobal("t");
    const int ref = Lua::Ref();
    // Drops the global, so the reference alone must keep the table reachable.
    Run("t = nil");
    Lua::PushRef(ref);
    EXPECT_TRUE(Lua::ReplaceByField("n"));
    EXPECT_EQ(Lua::ToNumber(-1), 3);
    Lua::Unref(ref);
}

TEST_F(LuaTest, CallReportsOrLeavesTheMessage) {
    Run("function fails() error('in call') end  function doubles(x) return 2 * x end");
    Lua::StackBlock block;
    Lua::PushGlobal("doubles");
    Lua::PushNumber(21);
    ASSERT_TRUE(Lua::Call(1, 1));
    EXPECT_EQ(Lua::ToNumber(-1), 42);

    const int top = Lua::GetTop();
    Lua::PushGlobal("fails");
    EXPECT_FALSE(Lua::Call(0, 0));
    // A failed Call removes the function and leaves no message behind, whereas CallQuietly leaves
    // the message on top and raises no alert.
    EXPECT_EQ(Lua::GetTop(), top);
    EXPECT_EQ(alerts.size(), 1u);

    Lua::PushGlobal("fails");
    EXPECT_FALSE(Lua::CallQuietly(0, 0));
    EXPECT_NE(std::string(Lua::ToString(-1)).find("in call"), std::string::npos);
    EXPECT_EQ(alerts.size(), 1u);
}

TEST(LuaState, OpenAndCloseAreIdempotent) {
    Lua::Open();
    Lua::PushNumber(1);
    Lua::SetGlobal("kept");
    // Opening again must keep the running state; a fresh one would have lost the global.
    Lua::Open();
    EXPECT_TRUE(Lua::IsOpen());
    {
        Lua::StackBlock block;
        Lua::PushGlobal("kept");
        EXPECT_EQ(Lua::ToNumber(-1), 1);
    }
    Lua::Close();
    Lua::Close();
    EXPECT_FALSE(Lua::IsOpen());
}

}  // namespace
