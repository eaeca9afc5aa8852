/*
 * Tests the settings from start-up through lookup, conversion and saving to config.txt, and the
 * render settings read from them. Tests that need files build a ProgramTree, write the files, open
 * the settings, change or save something, and read back the value or the file. The settings are
 * globals in one Lua state, so the tests mix Config calls with Lua code, and each ProgramTree
 * closes that state at its end to keep one test out of the next. Start-up errors are looked for on
 * stderr, later ones in the console's lines.
 */
#include "core/Config.h"

#include "core/Console.h"
#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/Lua.h"
#include "core/RenderSettings.h"
#include "core/SafeFile.h"
#include "support/FileSizeLimit.h"
#include "support/ProgramDirectory.h"
#include "support/StderrCapture.h"
#include "support/TestEnvironment.h"

#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using TestEnvironment::FileSizeLimit;
using TestEnvironment::ProgramDirectory;
using TestEnvironment::ScopedChdir;
using TestEnvironment::StderrCapture;
using TestEnvironment::TempDir;

namespace {

// A temporary program directory (with data/) that is PROGDIR and the working directory
// while the object lives; the settings are closed again at its end.
class ProgramTree {
public:
    // Runs before dir is destroyed, so by then the settings have left the data directory that
    // Config::Open entered. It also runs for tests that never opened the console or have closed
    // the settings themselves, so both calls must accept that.
    ~ProgramTree() {
        Console::Close();
        Config::Close();
    }

    // Config::Open, then the console, so that its lines can be checked.
    void Open(const char* commandLine = "") {
        // What Config::Open reports cannot reach the console, which opens only afterwards. Tests
        // of start-up errors capture stderr instead of calling ConsoleHas.
        Config::Open(commandLine);
        Console::Open();
    }
    // Drops the values held in Lua, so that what is read next comes from the defaults and the
    // files, with an empty command line. The console is not closed in between.
    void Reopen() {
        Config::Close();
        Open();
    }
    void Write(const std::string& name, const std::string& text) const { dir.Write(name, text); }
    std::string Read(const std::string& name) const { return dir.Read(name); }
    std::string File(const std::string& name) const { return dir.File(name); }
    // What the program directory holds: "data" and what a save left beside it.
    std::vector<std::string> Names() const { return TestEnvironment::NamesIn(dir.Path()); }

private:
    ProgramDirectory dir{ProgramDirectory::WithData | ProgramDirectory::WorkingDirectory};
};

// Keeps an unset name or a table, both null, apart from an empty string. The copy matters too,
// because GetString's text lasts only until its next call.
std::string StringOf(const char* name) {
    const char* text = Config::GetString(name);
    return text != nullptr ? text : "(null)";
}

// True when one of the console's output lines contains text.
bool ConsoleHas(const std::string& text) {
    for (int back = 1; back < Console::LineCount; ++back)
        if (std::string(Console::GetLine(back)).find(text) != std::string::npos) return true;
    return false;
}

// Needed beside StringOf, which gives the same text for the number 80 and the string '80'.
// PushGlobal leaves a value on the Lua stack, which is why the StackBlock comes first.
Lua::Type GlobalType(const char* name) {
    Lua::StackBlock block;
    Lua::PushGlobal(name);
    return Lua::TypeOf(-1);
}

// --- Start-up ------------------------------------------------------------------------------

TEST(ConfigOpen, EachSourceOverridesTheOneBefore) {
    // Each source sets its own value, so the expected text tells which one won. startup.lua adds 1
    // to what it finds: Lua's arithmetic turns the string "2" from config.txt into a number, so a
    // 3 also shows that the script ran after config.txt was read.
    const struct {
        const char* name;
        bool preload, configTxt, startup;
        const char* commandLine;
        const char* expected;
    } cases[] = {
        {"default", false, false, false, "", "25000"},
        {"preload.lua over the default", true, false, false, "", "1"},
        {"config.txt over preload.lua", true, true, false, "", "2"},
        {"startup.lua over config.txt", true, true, true, "", "3"},
        {"command line over startup.lua", true, true, true, "FogDistance=4", "4"},
        {"command line alone", false, false, false, "FogDistance=4", "4"},
        {"config.txt alone", false, true, false, "", "2"},
    };
    for (const auto& c : cases) {
        ProgramTree tree;
        if (c.preload) tree.Write("data/preload.lua", "FogDistance = 1");
        if (c.configTxt) tree.Write("config.txt", "FogDistance = \"2\"\n");
        if (c.startup) tree.Write("startup.lua", "FogDistance = FogDistance + 1");
        Config::Open(c.commandLine);
        EXPECT_EQ(StringOf("FogDistance"), c.expected) << c.name;
    }
}

TEST(ConfigOpen, DefaultsAreSetAsNumbersAndStrings) {
    ProgramTree tree;
    Config::Open("");
    // The last two names have no default and must read as unset, not as 0 or an empty string.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"Fullscreen", "1"},          {"OGLModeIndex", "1"},     {"ViewAngle", "97"},
        {"DefaultMountain", "Brenvale"}, {"Language", "en"},     {"CDAudioMountPoint", "/mnt/cdrom"},
        {"SnowDensity", "0.6"},       {"DiffuseLightingFactor", "1.2"}, {"ShadowLightingFactor", "0.5"},
        {"HelicamDefaultAngle", "-75"}, {"SFXVolume", "80"},     {"RecordMoviePause", "1"},
        {"MasterVolume", "(null)"},   {"DisableDetailMapping", "(null)"},
    };
    for (const auto& c : cases) EXPECT_EQ(StringOf(c.name), c.text) << c.name;
    // The texts above would be the same if each default were stored as a string, so the types are
    // checked separately.
    EXPECT_EQ(GlobalType("SFXVolume"), Lua::Type::Number);
    EXPECT_EQ(GlobalType("Language"), Lua::Type::String);
    EXPECT_FLOAT_EQ(Config::GetFloat("SnowDensity"), 0.6f);
}

// The switch is applied after all the sources: in the third row the mapping stays off although
// config.txt and startup.lua both set it to 1. Its value counts and not its mere presence, so =0
// leaves the mapping on, while the bare name means 1.
TEST(ConfigOpen, DisableDetailMappingTurnsDetailMappingOffLast) {
    const struct {
        const char* commandLine;
        const char* configTxt;
        const char* startup;
        bool detailMapping;
    } cases[] = {
        {"", "", "", true},
        {"DisableDetailMapping", "", "", false},
        {"DisableDetailMapping", "DetailMapping = \"1\"\n", "DetailMapping = 1", false},
        {"", "DisableDetailMapping\n", "", false},
        {"DisableDetailMapping=0", "", "", true},
        {"", "", "DisableDetailMapping = 1", false},
    };
    for (const auto& c : cases) {
        ProgramTree tree;
        tree.Write("config.txt", c.configTxt);
        tree.Write("startup.lua", c.startup);
        Config::Open(c.commandLine);
        EXPECT_EQ(Config::GetBool("DetailMapping"), c.detailMapping) << c.commandLine << " / " << c.configTxt;
    }
}

TEST(ConfigOpen, MissingFilesAreSkippedSilently) {
    ProgramTree tree;
    StderrCapture stderrCapture;
    // A null command line has to work like an empty one.
    Config::Open(nullptr);
    EXPECT_EQ(stderrCapture.Text(), "");
    EXPECT_EQ(StringOf("Language"), "en");
}

// The two scripts fail in different ways. preload.lua has a syntax error, so none of it runs;
// startup.lua fails while running, so BeforeError stays set and AfterError is never reached. The
// sources that follow each failure must still be read.
TEST(ConfigOpen, ScriptErrorsAreReportedAndStartUpGoesOn) {
    ProgramTree tree;
    tree.Write("data/preload.lua", "x = = 1");
    tree.Write("config.txt", "FromConfig = \"yes\"\n");
    tree.Write("startup.lua", "BeforeError = 1\nerror('startup broke')\nAfterError = 1\n");
    StderrCapture stderrCapture;
    Config::Open("FromCommandLine");
    const std::string errors = stderrCapture.Text();
    EXPECT_NE(errors.find("preload.lua"), std::string::npos) << errors;
    EXPECT_NE(errors.find("startup broke"), std::string::npos) << errors;
    EXPECT_EQ(StringOf("FromConfig"), "yes");
    EXPECT_EQ(StringOf("BeforeError"), "1");
    EXPECT_EQ(StringOf("AfterError"), "(null)");
    EXPECT_EQ(StringOf("FromCommandLine"), "1");
}

TEST(ConfigOpen, LongConfigLinesArriveInPieces) {
    ProgramTree tree;
    tree.Write("config.txt", "Long = \"" + std::string(1200, 'a') + "\"\nAfter = \"1\"\n");
    Config::Open("");
    // A piece holds at most 999 characters, and the name, the equals sign, the blanks and the
    // opening quote take 8 of them, which leaves 991 of the 1200. After shows that reading goes on
    // with the next line.
    EXPECT_EQ(StringOf("Long").size(), 999u - 8u);
    EXPECT_EQ(StringOf("After"), "1");
}

TEST(ConfigOpen, WithoutTheDataDirectoryOpenThrows) {
    TempDir dir;
    ScopedChdir inside(dir.Path());
    // A try block instead of EXPECT_THROW, because the message is checked too; its line feed is
    // part of it.
    try {
        Config::Open("");
        FAIL() << "no Error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "Couldn't change to subdirectory 'data'.\n");
    }
    // A failed Open must leave the working directory where it was.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.Path()));
}

TEST(ConfigOpen, OpenEntersDataAndCloseLeavesIt) {
    ProgramTree tree;
    Config::Open("");
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(tree.File("data")));
    Config::Close();
    // A path that ends in a slash has an empty file name in std::filesystem, so parent_path turns
    // "dir/" into "dir" and the two sides can compare equal.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(tree.File("")).parent_path());
    EXPECT_FALSE(Lua::IsOpen());
}

// A string is read as a hexadecimal colour, numbers as alpha, red, green and blue from 0 to 1.
// ARGB(0.5, 2, -1) gives 0x7FFF0000 = 2147418112: 0.5 x 255 = 127.5 is cut to 0x7F, 2 and -1 are
// clamped, and the absent blue counts as 0. Colours with the top bit set must come out positive.
TEST(ConfigOpen, RegistersArgb) {
    ProgramTree tree;
    tree.Open();
    const struct {
        const char* call;
        const char* value;
    } cases[] = {
        {"ARGB('#ff0000')", "16711680"},
        {"ARGB('0xFF00ff00')", "4278255360"},
        {"ARGB('')", "0"},
        {"ARGB(1, 1, 0, 0)", "4294901760"},
        {"ARGB(0.5, 2, -1)", "2147418112"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Lua::DoString((std::string("colour = ") + c.call).c_str())) << c.call;
        EXPECT_EQ(StringOf("colour"), c.value) << c.call;
    }
    EXPECT_FALSE(Lua::DoString("colour = ARGB()"));
    EXPECT_TRUE(ConsoleHas("bad argument #1 to 'ARGB'"));
}

// --- Assignments ----------------------------------------------------------------------------

TEST(ConfigParseAssignments, Entries) {
    // A quoted value ends at its closing quote or at the line feed, whichever comes first, and
    // what follows the quote is a new entry even without a blank. A name without an equals sign is
    // set to 1; an equals sign with nothing after it gives an empty string. When a name comes
    // twice, the later entry wins.
    const struct {
        const char* text;
        std::vector<std::pair<const char*, const char*>> settings;
    } cases[] = {
        {"A=5", {{"A", "5"}}},
        {"A = 5", {{"A", "5"}}},
        {"A = \"with blanks = and equals\"", {{"A", "with blanks = and equals"}}},
        {"A=\"unterminated rest\n", {{"A", "unterminated rest"}}},
        {"A=\"open\nB=2", {{"A", "open"}, {"B", "2"}}},
        {"A=", {{"A", ""}}},
        {"A=\n", {{"A", ""}}},
        {"A = \"\"", {{"A", ""}}},
        {"A", {{"A", "1"}}},
        {"A B", {{"A", "1"}, {"B", "1"}}},
        {"A B=2 C", {{"A", "1"}, {"B", "2"}, {"C", "1"}}},
        {"\tA\t=\t\"q\"\r\n", {{"A", "q"}}},
        {"A=\"x\"B=2", {{"A", "x"}, {"B", "2"}}},
        {"A = \"1\" A = \"2\"", {{"A", "2"}}},
        {"=5 B", {{"B", "1"}}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        // Gives each case an empty state, so that a setting left by the case before cannot pass
        // for a new one. ParseAssignments has to manage without Config::Open.
        Lua::Close();
        Config::ParseAssignments(c.text);
        for (const auto& setting : c.settings) {
            EXPECT_EQ(StringOf(setting.first), setting.second) << c.text;
            EXPECT_EQ(GlobalType(setting.first), Lua::Type::String) << c.text;
        }
        // An entry like "=5" must be dropped rather than set a global with an empty name.
        EXPECT_EQ(GlobalType(""), Lua::Type::Nil) << c.text;
    }
    Lua::Close();
}

// --- Lookups ----------------------------------------------------------------------------------

class ConfigLookup : public ::testing::Test {
protected:
    // preload.lua must be on disk before the open that runs it. Its Brenvale table repeats
    // FogDistance and some_id but not n, so the tests can tell a scoped value from a fallback.
    void SetUp() override {
        tree.Write("data/preload.lua",
                   "text = { en = { ui = { some_id = 'Hello', n = 3 } } }\n"
                   "Brenvale = { FogDistance = 900, text = { en = { ui = { some_id = 'Mountain' } } } }\n"
                   "Flat = 5\n");
        tree.Open();
    }
    ProgramTree tree;
};

// A path that meets a missing key, a number or a string halfway reads as unset and must not raise
// a Lua error. A path that ends at a table has no text either.
TEST_F(ConfigLookup, DottedNamesReachIntoTables) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"text.en.ui.some_id", "Hello"},  {"text.en.ui.n", "3"},         {"text.en.ui.missing", "(null)"},
        {"text.en.ui", "(null)"},         {"text.fr.ui.some_id", "(null)"}, {"text.en.ui.some_id.more", "(null)"},
        {"Flat.field", "(null)"},         {"Missing.field", "(null)"},   {"Flat", "5"},
    };
    for (const auto& c : cases) EXPECT_EQ(StringOf(c.name), c.text) << c.name;
    // Lookups that stop halfway must also take what they pushed off the Lua stack.
    EXPECT_EQ(Lua::GetTop(), 0);
}

TEST_F(ConfigLookup, TheScopeIsSearchedFirstAndSettersWriteTheGlobal) {
    Config::SetScope("Brenvale");
    EXPECT_FLOAT_EQ(Config::GetFloat("FogDistance"), 900);
    EXPECT_EQ(StringOf("text.en.ui.some_id"), "Mountain");
    // Brenvale has its own ui table, but without n. The lookup then tries the whole path again
    // from the globals, so a scoped table does not hide the fields it lacks.
    EXPECT_EQ(StringOf("text.en.ui.n"), "3");
    EXPECT_EQ(StringOf("Language"), "en");

    // The setter changes the global, which stays hidden behind the scoped 900 until the Lua line
    // below removes that.
    Config::SetFloat("FogDistance", 1234.5f);
    EXPECT_FLOAT_EQ(Config::GetFloat("FogDistance"), 900);
    ASSERT_TRUE(Lua::DoString("Brenvale.FogDistance = nil"));
    EXPECT_FLOAT_EQ(Config::GetFloat("FogDistance"), 1234.5f);

    // Brenvale has no Flat, so the changed global shows at once: 5 counts as true and becomes 0.
    Config::Toggle("Flat");
    EXPECT_EQ(Config::GetInt("Flat"), 0);

    // A scope that names no table acts like no scope at all.
    Config::SetScope("NoSuchTable");
    EXPECT_EQ(StringOf("text.en.ui.some_id"), "Hello");
    Config::SetScope(nullptr);
    EXPECT_EQ(StringOf("text.en.ui.some_id"), "Hello");
}

// The setter makes one global whose name contains the dots, beside the nested tables. The getters
// follow the dots and still find the nested value, so the test fetches the new global with rawget.
TEST_F(ConfigLookup, SettersNeverGoThroughDots) {
    Config::SetString("text.en.ui.some_id", "changed");
    EXPECT_EQ(StringOf("text.en.ui.some_id"), "Hello");
    ASSERT_TRUE(Lua::DoString("plain = rawget(_G, 'text.en.ui.some_id')"));
    EXPECT_EQ(StringOf("plain"), "changed");
}

// --- Getters and setters --------------------------------------------------------------------

TEST(ConfigValues, GettersConvert) {
    ProgramTree tree;
    Config::Open("");
    // Integers are cut towards zero, so -2.7 gives -2, and are held within the range of int, so
    // 1e20 and 2^40 both give INT_MAX. A string that holds a number counts as that number, with
    // blanks around it allowed; other text gives false and 0.
    const struct {
        const char* lua;
        const char* text;
        bool boolean;
        int integer;
        float number;
    } cases[] = {
        {"80", "80", true, 80, 80},
        {"0.6", "0.6", true, 0, 0.6f},
        {"-2.7", "-2.7", true, -2, -2.7f},
        {"'12'", "12", true, 12, 12},
        {"' 7.5 '", " 7.5 ", true, 7, 7.5f},
        {"'abc'", "abc", false, 0, 0},
        {"''", "", false, 0, 0},
        {"true", "1", true, 1, 1},
        {"false", "0", false, 0, 0},
        {"{}", "(null)", false, 0, 0},
        {"nil", "(null)", false, 0, 0},
        {"1e20", "1e+20", true, INT_MAX, 1e20f},
        {"-1e20", "-1e+20", true, INT_MIN, -1e20f},
        {"2^40", "1099511627776", true, INT_MAX, 1099511627776.0f},
        {"0/0", "nan", false, 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Lua::DoString((std::string("V = ") + c.lua).c_str())) << c.lua;
        EXPECT_EQ(StringOf("V"), c.text) << c.lua;
        EXPECT_EQ(Config::GetInt("V"), c.integer) << c.lua;
        // NaN is not equal even to itself, so EXPECT_FLOAT_EQ would fail on a right result. The
        // boolean and number columns of that row are not checked.
        if (std::string(c.lua) != "0/0") {
            EXPECT_EQ(Config::GetBool("V"), c.boolean) << c.lua;
            EXPECT_FLOAT_EQ(Config::GetFloat("V"), c.number) << c.lua;
        }
    }
}

TEST(ConfigValues, SettersStoreNumbersThatReadBackInTheirShortestForm) {
    ProgramTree tree;
    Config::Open("");
    Config::SetFloat("F", 0.6f);
    Config::SetFloat("W", 25000);
    Config::SetInt("I", -3);
    Config::SetBool("B", true);
    Config::SetString("S", "text");
    const struct {
        const char* name;
        const char* text;
        Lua::Type type;
    } cases[] = {
        {"F", "0.6", Lua::Type::Number}, {"W", "25000", Lua::Type::Number}, {"I", "-3", Lua::Type::Number},
        {"B", "1", Lua::Type::Number},   {"S", "text", Lua::Type::String},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringOf(c.name), c.text) << c.name;
        EXPECT_EQ(GlobalType(c.name), c.type) << c.name;
    }
    // The float 0.6f widened to a double is about 0.60000002, and Lua's tostring would show those
    // digits. Getting 0.6 here proves that the setter stores the short form, and that GetString
    // does not merely print it so.
    ASSERT_TRUE(Lua::DoString("shown = tostring(F) .. ',' .. tostring(W)"));
    EXPECT_EQ(StringOf("shown"), "0.6,25000");
    // A null text removes the setting instead of storing an empty string.
    Config::SetString("S", nullptr);
    EXPECT_EQ(StringOf("S"), "(null)");
}

TEST(ConfigValues, ToggleFlipsThePlainGlobal) {
    ProgramTree tree;
    Config::Open("");
    // The old value is judged as GetBool judges it, and the result is stored as 0 or 1. So 5 and
    // true become 0, while 'abc' and an unset name count as false and become 1.
    const struct {
        const char* lua;
        int after;
    } cases[] = {{"0", 1}, {"1", 0}, {"5", 0}, {"'abc'", 1}, {"'1'", 0}, {"nil", 1}, {"true", 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Lua::DoString((std::string("T = ") + c.lua).c_str()));
        Config::Toggle("T");
        EXPECT_EQ(StringOf("T"), std::to_string(c.after)) << c.lua;
    }
}

TEST(ConfigValues, EveryOperationWorksOnABareStateBeforeOpen) {
    // Modules read settings in their tests without Config::Open, and after Config::Close.
    const struct {
        const char* name;
        void (*operation)();
    } cases[] = {
        {"GetString", [] { EXPECT_EQ(Config::GetString("Unset"), nullptr); }},
        {"GetBool", [] { EXPECT_FALSE(Config::GetBool("Unset")); }},
        {"GetInt", [] { EXPECT_EQ(Config::GetInt("Unset"), 0); }},
        {"GetFloat", [] { EXPECT_EQ(Config::GetFloat("Unset"), 0.0f); }},
        {"Lookup", [] {
             EXPECT_FALSE(Config::Lookup("Unset"));
             // Lookup leaves one value on the stack even when it finds nothing, so the caller has
             // to pop it in either case.
             Lua::Pop(1);
         }},
        {"Toggle", [] {
             Config::Toggle("Unset");
             EXPECT_TRUE(Config::GetBool("Unset"));
         }},
    };
    for (const auto& c : cases) {
        // Closed again for each operation, since the one before may have opened the Lua state.
        Config::Close();
        ASSERT_FALSE(Lua::IsOpen()) << c.name;
        c.operation();
    }
    Config::Close();
}

TEST(ConfigValues, GetStringKeepsItsTextUntilTheNextCall) {
    ProgramTree tree;
    Config::Open("");
    Config::SetString("Kept", "first value");
    const char* text = Config::GetString("Kept");
    // Drops the setting's hold on its Lua string and collects garbage, so a pointer into Lua's own
    // memory could dangle here. GetString must hand out text that is kept elsewhere.
    ASSERT_TRUE(Lua::DoString("Kept = nil  collectgarbage()  collectgarbage()"));
    EXPECT_STREQ(text, "first value");
}

// --- Saving ---------------------------------------------------------------------------------

TEST(ConfigSave, RewritesConfigTxt) {
    // Later entries win on reading, so the saved line must come after every line that sets the
    // same name. With "B=2 Language=it" further down, replacing the first line alone would read
    // back as "it", so the saved line is added once more at the end. Only lines that hold nothing
    // but the setting in the saved form, blanks in front aside, are replaced or dropped; other
    // lines stay as they are.
    const struct {
        const char* name;
        const char* before;  // null: no config.txt
        const char* after;
    } cases[] = {
        {"missing file", nullptr, "Language = \"fr\"\n"},
        {"empty file", "", "Language = \"fr\"\n"},
        {"replaced in place", "A = \"1\"\nLanguage = \"en\"\nB = \"2\"\n", "A = \"1\"\nLanguage = \"fr\"\nB = \"2\"\n"},
        {"appended", "A = \"1\"\n", "A = \"1\"\nLanguage = \"fr\"\n"},
        {"appended after a last line without its line feed", "A = \"1\"", "A = \"1\"\nLanguage = \"fr\"\n"},
        {"duplicates: the first replaced, the later dropped", "Language = \"de\"\nB = \"2\"\nLanguage = \"it\"\n",
         "Language = \"fr\"\nB = \"2\"\n"},
        {"name=value is kept and the saved line follows it", "Language=de\nB = \"2\"\n",
         "Language=de\nB = \"2\"\nLanguage = \"fr\"\n"},
        {"the saved line replaced after a name=value line", "Language=de\nLanguage = \"it\"\n",
         "Language=de\nLanguage = \"fr\"\n"},
        {"a later line that also sets it puts the saved line last", "Language = \"de\"\nB=2 Language=it\n",
         "Language = \"fr\"\nB=2 Language=it\nLanguage = \"fr\"\n"},
        {"a later duplicate that sets others too is kept", "Language = \"de\"\nLanguage = \"it\" B = \"2\"\n",
         "Language = \"fr\"\nLanguage = \"it\" B = \"2\"\nLanguage = \"fr\"\n"},
        {"a name sharing a prefix is not the setting", "LanguageX = \"1\"\n", "LanguageX = \"1\"\nLanguage = \"fr\"\n"},
        {"indented lines match", "  Language = \"de\"\n", "Language = \"fr\"\n"},
    };
    for (const auto& c : cases) {
        ProgramTree tree;
        if (c.before != nullptr) tree.Write("config.txt", c.before);
        Config::Open("");
        Config::SetString("Language", "fr");
        Config::Save("Language");
        EXPECT_EQ(tree.Read("config.txt"), c.after) << c.name;
        EXPECT_EQ(tree.Names(), (std::vector<std::string>{"config.txt", "data"})) << c.name << ": no temporary left";
        // Opening again shows that the reader agrees with the expected text and takes "fr" as the
        // winner.
        Config::Close();
        Config::Open("");
        EXPECT_EQ(StringOf("Language"), "fr") << c.name;
    }
}

TEST(ConfigSave, SavedValuesReadBackAsSaved) {
    // The doubled backslashes reach Lua as \t and \r, so these values hold a real tab and a
    // carriage return, which the line in the file must carry unchanged.
    const struct {
        const char* lua;
        const char* text;
    } cases[] = {
        {"'with blanks and = signs'", "with blanks and = signs"},
        {"''", ""},
        {"0.6", "0.6"},
        {"80", "80"},
        {"true", "1"},
        {"'tab\\there'", "tab\there"},
        {"'cr\\rinside'", "cr\rinside"},
        {"'  padded  '", "  padded  "},
    };
    for (const auto& c : cases) {
        ProgramTree tree;
        tree.Open();
        ASSERT_TRUE(Lua::DoString((std::string("Value = ") + c.lua).c_str()));
        Config::Save("Value");
        // Without this the check would find the value still in Lua, and the file would not be
        // tested.
        tree.Reopen();
        EXPECT_EQ(StringOf("Value"), c.text) << c.lua;
    }
}

TEST(ConfigSave, SavesTheScopedValue) {
    ProgramTree tree;
    tree.Write("data/preload.lua", "Brenvale = { FogDistance = 900 }");
    tree.Open();
    // With this scope the getters see 900 and not the global default of 25000, and Save writes
    // what they see. The saved line does not name the scope, so at the next start it sets the
    // global.
    Config::SetScope("Brenvale");
    Config::Save("FogDistance");
    EXPECT_EQ(tree.Read("config.txt"), "FogDistance = \"900\"\n");
}

TEST(ConfigSave, ValuesALineCannotCarryAreRefused) {
    // These lines could not be read back as meant: a quote or a line feed would end the value
    // early, and a blank or an equals sign would end the name. A table or nil has no text to
    // write. Each refusal must leave the file as it was and put its reason on the console.
    const struct {
        const char* name;
        const char* lua;
        const char* message;
    } cases[] = {
        {"Value", "Value = 'say \"hi\"'", "holds a double quote"},
        {"Value", "Value = nil", "nil or a table"},
        {"Value", "Value = {}", "nil or a table"},
        {"Value", "Value = 'two\\nlines'", "can't hold it"},
        {"two words", "_G['two words'] = 'x'", "can't hold it"},
        {"a=b", "_G['a=b'] = 'x'", "can't hold it"},
    };
    for (const auto& c : cases) {
        ProgramTree tree;
        tree.Write("config.txt", "Value = \"old\"\n");
        tree.Open();
        Lua::DoString(c.lua);
        Config::Save(c.name);
        EXPECT_EQ(tree.Read("config.txt"), "Value = \"old\"\n") << c.lua;
        EXPECT_TRUE(ConsoleHas(c.message)) << c.lua << ": " << Console::GetLine(1);
    }
}

TEST(ConfigSave, AValueTooLongForALineIsRefused) {
    ProgramTree tree;
    tree.Open();
    // The name, equals sign, blanks and opening quote take 9 characters, the closing quote and the
    // line feed 2. With 990 characters the line is 1001 long, more than the 999 that are read as
    // one piece; with 980 it is 991 and fits.
    Config::SetString("Value", std::string(990, 'x').c_str());
    Config::Save("Value");
    EXPECT_EQ(tree.Read("config.txt"), "");
    EXPECT_TRUE(ConsoleHas("can't hold it"));
    Config::SetString("Value", std::string(980, 'x').c_str());
    Config::Save("Value");
    tree.Reopen();
    EXPECT_EQ(StringOf("Value"), std::string(980, 'x'));
}

// Gives the temporary a name known beforehand, so the test can put a directory there and make its
// creation fail.
std::string TakenTemporary(const std::string& target) { return target + ".taken"; }

TEST(ConfigSave, FailuresLeaveConfigTxtWhole) {
    const std::string old = "A = \"1\"\nLanguage = \"en\"\n";
    const struct {
        const char* name;
        SafeFile::TemporaryNamer namer;
        rlim_t sizeLimit;  // 0: none
        const char* message;
    } cases[] = {
        {"the temporary can't be created", TakenTemporary, 0, "can't write 'config.txt': File exists"},
        {"the write fails before the rename", nullptr, 8, "can't write 'config.txt': File too large"},
    };
    for (const auto& c : cases) {
        ProgramTree tree;
        tree.Write("config.txt", old);
        // Made in both cases, but in the way only in the first; a null namer does not use this
        // name.
        std::filesystem::create_directory(TakenTemporary(tree.File("config.txt")));
        tree.Open();
        Config::SetString("Language", "fr");
        SafeFile::SetTemporaryNamer(c.namer);
        {
            // Being optional, the limit exists only in the case that asks for it, and the block
            // lifts it before the file is checked. Its 8 bytes hold just the line for A, so
            // writing the rest fails.
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit != 0) limit.emplace(c.sizeLimit);
            Config::Save("Language");
        }
        // Put back before the checks, as the namer is shared state and would otherwise affect
        // later saves.
        SafeFile::SetTemporaryNamer(nullptr);
        EXPECT_EQ(tree.Read("config.txt"), old) << c.name;
        EXPECT_TRUE(ConsoleHas("Setting Language not saved: " + std::string(c.message)))
            << c.name << ": " << Console::GetLine(1);
    }
}

// A last line that opens a quote and ends without a line feed: Save adds the line feed before
// the line it appends, and the value must not take it in.
TEST(ConfigSave, AnOpenQuoteOnTheLastLineReadsBackUnchangedAfterSaves) {
    ProgramTree tree;
    tree.Write("config.txt", "Language = \"de");
    // The first pass appends Other and the second replaces that line. From the second open on, the
    // open quote is followed by a line feed and the line for Other, which a value running past the
    // line end would swallow.
    for (int save = 1; save <= 2; ++save) {
        tree.Open();
        EXPECT_EQ(StringOf("Language"), "de") << "before save " << save;
        Config::SetInt("Other", save);
        Config::Save("Other");
        Console::Close();
        Config::Close();
    }
    tree.Open();
    EXPECT_EQ(StringOf("Language"), "de");
    EXPECT_EQ(tree.Read("config.txt"), "Language = \"de\nOther = \"2\"\n");
}

// Past 1 MB config.txt is read by neither end: start-up takes nothing of it and says so (on
// stderr, as the console is not open yet), Save leaves it alone.
TEST(ConfigSave, AConfigTxtPastTheBoundIsRefusedAtBothEnds) {
    const std::string firstLine = "Language = \"de\"\n";
    // The line saved for Fog takes 10 bytes. A file of exactly 1 MB can still be read but has no
    // room for them, so Save refuses with "would be larger"; one byte more and the file itself is
    // refused. With 100 bytes to spare the line fits.
    const struct {
        const char* name;
        size_t size;
        bool readAtStart;
        const char* saveMessage;  // null: saved
    } cases[] = {
        {"1 MB exactly", 1 << 20, true, "config.txt would be larger than 1 MB"},
        {"a byte more", (1 << 20) + 1, false, "config.txt is larger than 1 MB"},
        {"room for the saved line", (1 << 20) - 100, true, nullptr},
    };
    for (const auto& c : cases) {
        ProgramTree tree;
        // Pads the file to the exact size with one long line of blanks, which sets nothing: 16
        // bytes for the first line, then the blanks, then a line feed.
        const std::string content = firstLine + std::string(c.size - firstLine.size() - 1, ' ') + "\n";
        tree.Write("config.txt", content);
        std::string errors;
        {
            // The capture ends with this block, so it covers the open alone and not the later
            // save.
            StderrCapture captured;
            Config::Open("");
            errors = captured.Text();
        }
        EXPECT_EQ(StringOf("Language"), c.readAtStart ? "de" : "en") << c.name;
        EXPECT_EQ(errors.find("config.txt is larger than 1 MB") != std::string::npos, !c.readAtStart)
            << c.name << ": " << errors;
        Console::Open();
        Config::SetString("Fog", "0");
        Config::Save("Fog");
        if (c.saveMessage != nullptr) {
            EXPECT_EQ(tree.Read("config.txt"), content) << c.name;
            EXPECT_TRUE(ConsoleHas(std::string("Setting Fog not saved: ") + c.saveMessage)) << c.name << ": " << Console::GetLine(1);
        } else {
            EXPECT_EQ(tree.Read("config.txt"), content + "Fog = \"0\"\n") << c.name;
        }
    }
}

TEST(ConfigSave, AnUnreadableConfigTxtIsNotReplaced) {
    ProgramTree tree;
    // A directory of this name is there but cannot be read as a file. Save must not take that for
    // a missing config.txt, which it would simply create.
    std::filesystem::create_directory(tree.File("config.txt"));
    tree.Write("config.txt/inside", "kept");
    tree.Open();
    Config::Save("Language");
    EXPECT_TRUE(std::filesystem::is_directory(tree.File("config.txt")));
    EXPECT_EQ(tree.Read("config.txt/inside"), "kept");
    EXPECT_EQ(tree.Names(), (std::vector<std::string>{"config.txt", "data"}));
    EXPECT_TRUE(ConsoleHas("can't read config.txt"));
}

// --- Render settings ------------------------------------------------------------------------

// The program reads the render settings right after the settings open and saves "Fullscreen"
// right before they close.
void OpenWithRenderSettings(ProgramTree& tree, const char* commandLine = "") {
    tree.Open(commandLine);
    Render::ReadSettings();
}

void CloseWithRenderSettings() {
    // Must come first, because Config::Close drops the values that are to be saved.
    Render::SaveSettings();
    Config::Close();
}

TEST(RenderSettings, ReadAtOpenAndFullscreenSavedAtClose) {
    ProgramTree tree;
    tree.Write("config.txt", "Fullscreen = \"0\"\nOGLModeIndex = \"7\"\nOGLDriverIndex = \"3\"\n");
    OpenWithRenderSettings(tree, "LightSpeedHack");
    EXPECT_FALSE(Render::IsFullscreen());
    EXPECT_EQ(Render::GetModeIndex(), 7);
    EXPECT_EQ(Render::GetDriverIndex(), 3);
    EXPECT_TRUE(Render::IsLightSpeed());

    // Changes only the setting, after the render settings were read with 0. The 1 in the file
    // therefore comes from the setting at closing time, and the two other lines must stay
    // untouched.
    Config::SetBool("Fullscreen", true);
    CloseWithRenderSettings();
    EXPECT_EQ(tree.Read("config.txt"), "Fullscreen = \"1\"\nOGLModeIndex = \"7\"\nOGLDriverIndex = \"3\"\n");

    Render::SetFullscreenFlag(false);
    // startup.lua runs after config.txt, so nil takes away the 1 that the file has just set, and
    // the program must not start in fullscreen.
    tree.Write("startup.lua", "Fullscreen = nil");
    OpenWithRenderSettings(tree);
    EXPECT_FALSE(Render::IsFullscreen());
    EXPECT_EQ(Render::GetModeIndex(), 7);
    // LightSpeedHack was given on the first command line only, so it must not carry over into the
    // second open.
    EXPECT_FALSE(Render::IsLightSpeed());
    Render::SetFullscreenFlag(true);
    CloseWithRenderSettings();
}

TEST(RenderSettings, AModeIndexOutsideTheTableKeepsTheCurrentMode) {
    ProgramTree tree;
    // Render keeps its own mode index apart from Config, so a value set before the open is the one
    // that must survive a refused setting. The test above shows 7 accepted; here 16 and -1 are
    // not.
    Render::SetModeIndex(4);
    OpenWithRenderSettings(tree, "OGLModeIndex=16");
    EXPECT_EQ(Render::GetModeIndex(), 4);
    CloseWithRenderSettings();
    // Opens only the settings. The console is still open from the first round, as
    // CloseWithRenderSettings leaves it alone, and so can take the message checked below.
    Config::Open("OGLModeIndex=-1");
    Render::ReadSettings();
    EXPECT_EQ(Render::GetModeIndex(), 4);
    EXPECT_TRUE(ConsoleHas("OGLModeIndex -1 is not a video mode"));
    CloseWithRenderSettings();
}

}  // namespace
