#include "core/Console.h"
#include "core/ConsoleOutput.h"

#include "core/Config.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "support/StderrCapture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using TestEnvironment::StderrCapture;

namespace {

// Control letters have their place in the alphabet as code (A is 1, P is 16). The codes from 129
// up lie outside ASCII, so they turn negative when held in a signed char.
enum Code {
    CtrlA = 1, CtrlB = 2, CtrlD = 4, CtrlE = 5, CtrlF = 6, Backspace = 8, Enter = 13, CtrlN = 14,
    CtrlP = 16, Backquote = 96, End = 129, Down = 130, PageDown = 131, Left = 132, Right = 134,
    Home = 135, Up = 136, PageUp = 137, Delete = 138
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Lua has to be there first, because opening the console sets ConsoleHeight, a setting
        // that lives with the Lua globals.
        Lua::Open();
        Reset();
    }
    void TearDown() override {
        Console::Close();
        Lua::Close();
    }

    // A freshly opened console, shown.
    static void Reset() {
        // Open leaves the console hidden, even if it was shown before, so the one Backquote that
        // follows shows it. That makes Reset usable in the middle of a test: if Open kept the
        // shown state, the toggle would hide the console and later keys would be ignored.
        Console::Open();
        Console::HandleKey(Backquote);
    }
    static void Type(const std::string& text) {
        // The cast keeps bytes above 127 positive; a sign-extended char would arrive as a negative
        // code.
        for (char c : text) Console::HandleKey(static_cast<unsigned char>(c));
    }
    static void Keys(const std::vector<int>& codes) {
        for (int code : codes) Console::HandleKey(code);
    }
    static void RunLine(const std::string& line) {
        Type(line);
        Console::HandleKey(Enter);
    }
    static std::string Edit() {
        // The display line holds at most 78 characters of the edit text, so a longer line comes
        // back cut.
        const std::string display = Console::GetLine(0);
        EXPECT_EQ(display.compare(0, 2, "> "), 0) << display;
        return display.substr(2);
    }
    // The output lines after the display line of the last command, oldest first.
    static std::vector<std::string> LinesSince(const std::string& command) {
        std::vector<std::string> lines;
        // Walks from the newest line to older ones and puts each in front, which gives
        // oldest-first order. It stops at the nearest echo, so a command run twice yields the
        // output of its last run. Index LineCount is left out because it wraps to the edit line.
        // The echo must match in full, so the command may have at most 78 characters.
        for (int back = 1; back < Console::LineCount; ++back) {
            const std::string line = Console::GetLine(back);
            if (line == "> " + command) return lines;
            lines.insert(lines.begin(), line);
        }
        ADD_FAILURE() << "command not found: " << command;
        return lines;
    }
};

TEST_F(ConsoleTest, OpenPrintsTheTitleAndSetsTheHeight) {
    EXPECT_STREQ(Console::GetLine(1), "Kestrune console");
    EXPECT_STREQ(Console::GetLine(0), "> ");
    EXPECT_EQ(Config::GetInt("ConsoleHeight"), 10);
    EXPECT_EQ(Console::GetShownLineCount(), 10);
}

TEST_F(ConsoleTest, EditingKeys) {
    const std::string full(Console::EditLength, 'w');
    // Each case types a text, presses the keys, then types `after`. `line` is the whole edit text
    // expected and `fromCursor` the part right of the cursor, empty when the cursor is at the end.
    // In "left and backspace", two Lefts put the cursor between a and b, Backspace removes the a,
    // and "bc" is both the line and the text from the cursor.
    const struct {
        const char* name;
        std::string typed;
        std::vector<int> keys;
        std::string after;
        std::string line;
        std::string fromCursor;
    } cases[] = {
        {"plain typing", "abc", {}, "", "abc", ""},
        {"home inserts first", "abc", {Home}, "x", "xabc", "abc"},
        {"ctrl-a inserts first", "abc", {CtrlA}, "x", "xabc", "abc"},
        {"left and backspace", "abc", {Left, Left, Backspace}, "", "bc", "bc"},
        {"ctrl-b and ctrl-d", "abc", {CtrlB, CtrlB, CtrlD}, "", "ac", "c"},
        {"delete at the cursor", "abc", {Home, Delete}, "", "bc", "bc"},
        {"delete at the end does nothing", "abc", {Delete}, "", "abc", ""},
        {"backspace at the start does nothing", "abc", {Home, Backspace}, "", "abc", "abc"},
        {"left stops at the start", "ab", {Left, Left, Left}, "x", "xab", "ab"},
        {"right stops at the end", "ab", {Home, Right, Right, Right}, "c", "abc", ""},
        {"ctrl-f moves right", "ab", {Home, CtrlF}, "x", "axb", "b"},
        {"end and ctrl-e", "ab", {Home, End}, "c", "abc", ""},
        {"ctrl-e", "ab", {Home, CtrlE}, "c", "abc", ""},
        {"other codes are ignored", "a", {9, 127, 128, 200, 255, 0}, "b", "ab", ""},
        {"a full line takes nothing more", full, {}, "x", full, ""},
        {"inserting into a full line drops its last character", full, {Home}, "x", "x" + full.substr(0, 78),
         full.substr(0, 78)},
    };
    for (const auto& c : cases) {
        // Starts with an empty edit line and the cursor at its start, so no case sees the text of
        // the one before.
        Reset();
        Type(c.typed);
        Keys(c.keys);
        Type(c.after);
        // The display shows two characters less than its 80 for the prompt, so the expected text
        // is cut to 78 as well. What lies beyond can be seen in the text from the cursor.
        EXPECT_EQ(std::string(Console::GetLine(0)), "> " + c.line.substr(0, 78)) << c.name;
        EXPECT_EQ(Console::GetTextFromCursor(), c.fromCursor) << c.name;
    }
}

TEST_F(ConsoleTest, TheDisplayLineShowsThePromptAndAtMost78Characters) {
    // The five characters before the q's and the closing quote make up the 6, so the command fills
    // the edit line exactly.
    const std::string command = "q = '" + std::string(Console::EditLength - 6, 'q') + "'";
    ASSERT_EQ(command.size(), static_cast<size_t>(Console::EditLength));
    Type(command);
    EXPECT_EQ(std::string(Console::GetLine(0)), "> " + command.substr(0, 78));
    Console::HandleKey(Enter);
    EXPECT_EQ(std::string(Console::GetLine(1)), "> " + command.substr(0, 78));
    EXPECT_EQ(std::string(Console::GetLine(1)).size(), 80u);
    // Shows that Enter runs the full edit text and not the cut display: the closing quote is the
    // last character, and without it the chunk would be a syntax error and q would stay unset.
    EXPECT_EQ(Config::GetString("q"), std::string(Console::EditLength - 6, 'q'));
}

TEST_F(ConsoleTest, HandleKeysTakesTheTicksTypedKeysInOrder) {
    // Drops events left over from earlier code, which would otherwise be typed ahead of these
    // keys.
    Input::FlushEvents();
    for (int code : std::vector<int>{'k', '=', '4', Left, '2', Enter, 'z', Backquote, 'y'})
        Input::PushTypedKey(static_cast<char>(code));
    // One call handles the whole queue. "k=4", Left and 2 give "k=24", which Enter runs; z goes to
    // the new edit line; Backquote hides the console, so y is lost while z stays. Left went
    // through a char, so its code has to be read back as unsigned to be recognised.
    Console::HandleKeys();
    Input::FlushEvents();
    EXPECT_EQ(Config::GetInt("k"), 24);
    EXPECT_FALSE(Console::IsOpen());
    EXPECT_EQ(Edit(), "z");
}

TEST_F(ConsoleTest, BackquoteTogglesAndAClosedConsoleIgnoresKeys) {
    EXPECT_TRUE(Console::IsOpen());
    Console::HandleKey(Backquote);
    EXPECT_FALSE(Console::IsOpen());
    Type("ignored");
    // While hidden, Enter must not run or echo anything either: the title is still the newest
    // output line at the end.
    Console::HandleKey(Enter);
    Console::HandleKey(Backquote);
    EXPECT_TRUE(Console::IsOpen());
    EXPECT_EQ(Edit(), "");
    EXPECT_STREQ(Console::GetLine(1), "Kestrune console");
}

TEST_F(ConsoleTest, EnterRunsTheLineAndKeepsItInTheOutput) {
    RunLine("x = 1 + 2");
    EXPECT_EQ(Config::GetInt("x"), 3);
    EXPECT_STREQ(Console::GetLine(1), "> x = 1 + 2");
    EXPECT_EQ(Edit(), "");
    EXPECT_STREQ(Console::GetTextFromCursor(), "");
    RunLine("print('after')");
    // The output of print ends with a line of its own that holds just a line feed.
    EXPECT_EQ(LinesSince("print('after')"), (std::vector<std::string>{"after", "\n"}));
}

TEST_F(ConsoleTest, PrintAddsALinePerArgumentAndALineFeed) {
    // 40 is the largest count print accepts and 41 the first it refuses. A refused call prints
    // none of its arguments, just the error.
    for (int arguments : {0, 1, 2, 40, 41}) {
        // Reopening empties the ring, so the title is the oldest line and whatever lies behind it
        // is empty.
        Console::Open();
        std::string call = "print(";
        std::vector<std::string> expected{"Kestrune console"};
        for (int i = 1; i <= arguments; ++i) {
            call += (i > 1 ? "," : "") + std::to_string(i);
            expected.push_back(std::to_string(i));
        }
        call += ")";
        expected.push_back("\n");
        if (arguments > Console::MaxArguments)
            expected = {"Kestrune console", "test:1: bad argument #41 to 'print' (too many arguments)"};

        // Run directly because the call with 40 arguments has 117 characters, more than the edit
        // line takes. The "=" makes Lua use the chunk name as it stands, which gives the "test:1:"
        // in the error message.
        Lua::DoString(call.c_str(), nullptr, "=test");
        // With 40 arguments there are 42 expected lines, more than the ring keeps, so the
        // comparison runs from the newest back and leaves out those pushed out.
        const int compared = std::min(static_cast<int>(expected.size()), Console::LineCount - 1);
        for (int back = 1; back <= compared; ++back) {
            const std::string& wanted = expected[expected.size() - static_cast<size_t>(back)];
            EXPECT_EQ(Console::GetLine(back), wanted) << arguments << " arguments, line " << back;
        }
        if (static_cast<int>(expected.size()) < Console::LineCount - 1) {
            EXPECT_STREQ(Console::GetLine(compared + 1), "") << arguments << " arguments";
        }
    }
}

TEST_F(ConsoleTest, PrintUsesTheGlobalTostringAndReportsItsFailures) {
    RunLine("print('a', 12, 0.5, nil, true)");
    EXPECT_EQ(LinesSince("print('a', 12, 0.5, nil, true)"),
              (std::vector<std::string>{"a", "12", "0.5", "nil", "true", "\n"}));

    const struct {
        const char* tostring;
        const char* message;
    } failures[] = {
        {"tostring = function() error('no') end", "error in `tostring' called by `print'"},
        {"tostring = function() return {} end", "`tostring' must return a string to `print'"},
    };
    for (const auto& failure : failures) {
        // The replaced tostring is a global and stays in force for the next line, which is how
        // print comes to call it. The second case simply overwrites the first.
        RunLine(failure.tostring);
        RunLine("print('x')");
        const std::vector<std::string> lines = LinesSince("print('x')");
        // A single line means that the failed print left nothing but its error, not even the
        // closing line feed.
        ASSERT_EQ(lines.size(), 1u) << failure.tostring;
        EXPECT_NE(lines[0].find(failure.message), std::string::npos) << lines[0];
    }
}

TEST_F(ConsoleTest, AFailingChunkShowsItsMessageAsAnOutputLine) {
    // One chunk fails while running, one does not compile and one calls a nil value; all three
    // must end up as exactly one output line.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {{"error('went wrong')", "went wrong"}, {"x = = 1", "unexpected symbol"}, {"nothing()", "nil value"}};
    for (const auto& c : cases) {
        RunLine(c.line);
        const std::vector<std::string> lines = LinesSince(c.line);
        ASSERT_EQ(lines.size(), 1u) << c.line;
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
        EXPECT_LE(lines[0].size(), static_cast<size_t>(Console::LineLength));
    }
    // _ALERT writes its text alone, without the line feed line that print adds.
    RunLine("_ALERT('direct')");
    EXPECT_EQ(LinesSince("_ALERT('direct')"), std::vector<std::string>{"direct"});
}

TEST_F(ConsoleTest, HistoryBrowsingReachesBackNineCommands) {
    // Two commands more than browsing can reach, so v = 1 and v = 2 must stay out of reach.
    for (int i = 1; i <= 11; ++i) RunLine("v = " + std::to_string(i));
    EXPECT_EQ(Config::GetInt("v"), 11);
    // Nine steps back lead from v = 11 to v = 3, where further Ups stay. The two extra Ups cost
    // one Down: the first Down still shows v = 3 and the next moves on to v = 4.
    const struct {
        int key;
        const char* line;
    } steps[] = {
        {Up, "v = 11"}, {CtrlP, "v = 10"}, {PageUp, "v = 9"}, {Up, "v = 8"},  {Up, "v = 7"},
        {Up, "v = 6"},  {Up, "v = 5"},     {Up, "v = 4"},     {Up, "v = 3"},  {Up, "v = 3"},
        {Up, "v = 3"},  {Down, "v = 3"},   {CtrlN, "v = 4"},  {PageDown, "v = 5"},
    };
    for (const auto& step : steps) {
        Console::HandleKey(step.key);
        EXPECT_EQ(Edit(), step.line);
        EXPECT_STREQ(Console::GetTextFromCursor(), "");
    }
    // Six Downs lead from v = 5 to v = 11. The newest command then shows once more before the line
    // empties, and Down on the empty line changes nothing.
    for (int i = 0; i < 6; ++i) Console::HandleKey(Down);
    EXPECT_EQ(Edit(), "v = 11");
    Console::HandleKey(Down);
    EXPECT_EQ(Edit(), "v = 11");
    Console::HandleKey(Down);
    EXPECT_EQ(Edit(), "");
    Console::HandleKey(Down);
    EXPECT_EQ(Edit(), "");
}

TEST_F(ConsoleTest, ABrowsedLineRunsAgain) {
    // The line counts its own runs, so n tells whether it ran again.
    RunLine("n = (n or 0) + 1");
    RunLine("other = 1");
    Keys({Up, Up, Enter});
    EXPECT_EQ(Config::GetInt("n"), 2);
    // The rerun command was added to the history as the newest entry; otherwise Up would bring
    // "other = 1".
    Console::HandleKey(Up);
    EXPECT_EQ(Edit(), "n = (n or 0) + 1");
}

TEST_F(ConsoleTest, DebugWatchSetsTheExpressionShownWhileClosed) {
    // The argument is Lua source that EvaluateWatch runs on request, giving its result as text. A
    // table or no result at all reads "nil", whereas a null pointer means that there is no watch.
    const struct {
        const char* watch;
        const char* shown;
    } cases[] = {
        {"debug_watch('return 1 + 1')", "2"},
        {"debug_watch('return \"text\"')", "text"},
        {"debug_watch('return 0.6')", "0.6"},
        {"debug_watch('return {}')", "nil"},
        {"debug_watch('return')", "nil"},
        {"debug_watch('x = 1')", "nil"},
        {"debug_watch(nil)", nullptr},
        {"debug_watch()", nullptr},
    };
    for (const auto& c : cases) {
        RunLine(c.watch);
        const char* shown = Console::EvaluateWatch();
        if (c.shown == nullptr) EXPECT_EQ(shown, nullptr) << c.watch;
        else EXPECT_STREQ(shown, c.shown) << c.watch;
    }
    RunLine("debug_watch('error(\"watch failed\")')");
    // A failing watch also gives null, but its message goes to the output.
    EXPECT_EQ(Console::EvaluateWatch(), nullptr);
    EXPECT_NE(std::string(Console::GetLine(1)).find("watch failed"), std::string::npos) << Console::GetLine(1);
    // Results and errors have all been popped; a watch evaluated again and again would otherwise
    // fill the Lua stack.
    EXPECT_EQ(Lua::GetTop(), 0);
    Console::Close();
    EXPECT_EQ(Console::EvaluateWatch(), nullptr);
}

TEST_F(ConsoleTest, OutputLinesAreCutAndTheRingWraps) {
    Console::Print(std::string(100, 'p').c_str());
    EXPECT_EQ(std::string(Console::GetLine(1)), std::string(Console::LineLength, 'p'));
    Console::Printf("%s", std::string(100, 'f').c_str());
    EXPECT_EQ(std::string(Console::GetLine(1)), std::string(78, 'f'));
    for (int i = 0; i < 25; ++i) Console::Printf("line %d", i);
    EXPECT_STREQ(Console::GetLine(1), "line 24");
    EXPECT_STREQ(Console::GetLine(19), "line 6");
    // Indexes wrap in both directions, so −1 is the oldest line.
    EXPECT_STREQ(Console::GetLine(Console::LineCount), Console::GetLine(0));
    EXPECT_STREQ(Console::GetLine(-1), Console::GetLine(Console::LineCount - 1));
}

// Before the console opens and after it closes nobody sees its lines: they go to stderr too,
// whole, where a failed save at quit reaches the player.
TEST_F(ConsoleTest, LinesWrittenWhileTheConsoleCannotBeShownAlsoGoToStderr) {
    // Both cases leave the console hidden, yet only the closed one writes to stderr: what counts
    // is whether Open has been called, not whether the console is shown. A line feed is added just
    // where the text lacks one.
    const struct {
        const char* name;
        void (*arrange)();
        const char* stderrText;
    } cases[] = {
        {"closed", Console::Close, "printed\nprintf 7\nprinted\n"},
        {"open", Console::Open, ""},
    };
    for (const auto& c : cases) {
        c.arrange();
        // Created after `arrange`, so that output from opening or closing is not counted.
        StderrCapture captured;
        Console::Print("printed");
        Console::Printf("printf %d\n", 7);
        Console::Print("printed\n");
        EXPECT_EQ(captured.Text(), c.stderrText) << c.name;
        EXPECT_STREQ(Console::GetLine(3), "printed") << c.name << ": the ring keeps them all the same";
    }
    Console::Close();
    // Longer than a ring line, so stderr would show the cut if both got the same shortened text.
    const std::string longLine = "Setting Fullscreen not saved: can't write '" + std::string(90, 'd') + "/config.txt'";
    StderrCapture captured;
    Console::Printf("%s", longLine.c_str());
    EXPECT_EQ(captured.Text(), longLine + "\n") << "stderr gets the whole line";
    EXPECT_EQ(std::string(Console::GetLine(1)), longLine.substr(0, 78)) << "the ring its first 78 characters";
}

// Numbers print as the settings show them, whole ones without a point.
TEST_F(ConsoleTest, PrintShowsNumbersAsTheSettingsTextDoes) {
    // 2^31 is one more than a signed 32-bit integer holds, so whole numbers must not pass through
    // an int. 1/3 shows eight digits.
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {{"5.0", "5"}, {"2^31", "2147483648"}, {"1/3", "0.33333333"}, {"-2.5", "-2.5"}};
    for (const auto& c : cases) {
        const std::string command = std::string("print(") + c.value + ")";
        RunLine(command);
        EXPECT_EQ(LinesSince(command), (std::vector<std::string>{c.shown, "\n"})) << c.value;
    }
}

TEST_F(ConsoleTest, ShownLinesFollowTheClampedHeight) {
    const struct {
        const char* height;
        int shown;
    } cases[] = {{"0", 1}, {"-5", 1}, {"1", 1}, {"10", 10}, {"20", 20}, {"50", 20}, {"abc", 1}};
    for (const auto& c : cases) {
        // The height is read at each call, so a new setting counts without reopening the console.
        // Values are held between 1 and 20, and text that is no number gives 1.
        Config::SetString("ConsoleHeight", c.height);
        EXPECT_EQ(Console::GetShownLineCount(), c.shown) << c.height;
    }
}

}  // namespace
