// The layering of the source folders: the real tree against src/layers.txt, and the checker on
// small trees where each rule must fire, or must not.
#include "support/LayerCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

using LayerCheck::Violation;

// Turns the checker's violations into their printed form, so that a test compares whole messages,
// and their order, in one go. The fixtures' trees are written to a temporary directory, checked
// against a table given as text, and the violations that come back are compared with the exact
// list expected. The real source tree goes through the same check with its own table, and
// malformed tables are fed to the parser alone.
std::vector<std::string> Messages(const std::vector<Violation>& violations) {
    std::vector<std::string> messages;
    for (const Violation& violation : violations) messages.push_back(LayerCheck::Describe(violation));
    return messages;
}

// Writes the files (path relative to the tree -> content) and checks the tree with the table.
std::vector<Violation> CheckTree(const std::string& table, const std::map<std::string, std::string>& files) {
    // The directory is local to the call, so the check has to finish here; the violations are
    // returned by value and outlast it.
    TestEnvironment::TempDir tree;
    for (const auto& [path, content] : files) tree.Write(path, content);
    // The table comes from the string; "layers.txt" is just the name that the parser's error
    // messages begin with.
    return LayerCheck::Check(tree.Path(), LayerCheck::ParseTable(table, "layers.txt"));
}

TEST(Layers, TheSourceTreeKeepsToItsLayers) {
    std::string root = KESTRUNE_SOURCE_DIR;
    std::vector<Violation> violations = LayerCheck::Check(root, LayerCheck::ReadTable(root + "/src/layers.txt"));
    std::string report;
    // Joined into one text, so that a failure lists every violation and not just the first.
    for (const std::string& message : Messages(violations)) report += message + "\n";
    EXPECT_TRUE(violations.empty()) << report;
}

TEST(LayerCheck, ReportsForbiddenIncludesAndCrossFolderCycles) {
    // A row names the folders that its own folder may include, and an empty row allows none but
    // itself. Main is the file src/main.cpp, tools lies beside src, and ghost has a row but no
    // folder, so including from it is allowed all the same. The last row excuses cycles that stay
    // within game and world.
    const std::string table =
        "# a fixture's layers\n"
        "main: app\n"
        "app: core ghost\n"
        "terrain: overlay core\n"
        "overlay: terrain core\n"
        "game: world\n"
        "world: game\n"
        "core:\n"
        "ghost:\n"
        "tools: core\n"
        "cycles-allowed: game world\n";
    const std::map<std::string, std::string> files = {
        {"src/main.cpp", "#include \"app/App.h\"\n#include <SDL/SDL.h>\n"},
        {"src/app/App.cpp", "#include \"app/App.h\"\n#include \"core/Log.h\"\n#include \"ghost/Gone.h\"\n"},
        // Only line 6 is an include of ours: the others are angle, foreign or commented out.
        {"src/core/Log.cpp",
         "#include \"core/Log.h\"\n"
         "#include <app/App.h>\n"
         "#include \"gtest/gtest.h\"\n"
         "#include \"Local.h\"\n"
         "// #include \"app/App.h\"\n"
         "  #  include \"tools/lib/Gen.h\"  // the tools sit above core\n"},
        // Every arrow is in the table; only the cycle through the three modules is wrong, and
        // it closes only when a header and its .cpp count as one module.
        {"src/overlay/Legend.hpp", "#include \"terrain/Height.h\"\n"},
        {"src/terrain/Height.cpp", "#include \"terrain/Height.h\"\n#include \"overlay/Map.h\"\n"},
        {"src/overlay/Map.cpp", "#include \"overlay/Map.h\"\n#include \"overlay/Legend.hpp\"\n"},
        {"src/game/Rules.cpp", "#include \"world/Slope.h\"\n"},
        {"src/world/Slope.h", "#include \"game/Rules.h\"\n"},
        {"tools/make_gen.cpp", "#include \"tools/lib/Gen.h\"\n#include \"core/Log.h\"\n"},
    };
    // The whole list is compared, so it also proves what must stay silent: the angle include of
    // app from core, the commented one, a file including its own header, and the cycle between
    // game and world. The overlay cycle is reported once, starting from its first module by name,
    // with the file and line of each arrow.
    EXPECT_EQ(Messages(CheckTree(table, files)),
              (std::vector<std::string>{
                  "src/core/Log.cpp:6: forbidden include core -> tools (\"tools/lib/Gen.h\")",
                  "src/overlay/Legend.hpp:1: include cycle across folders overlay/Legend -> terrain/Height -> "
                  "overlay/Map -> overlay/Legend\n"
                  "  modules: overlay/Legend overlay/Map terrain/Height\n"
                  "  src/overlay/Legend.hpp:1: overlay/Legend -> terrain/Height (\"terrain/Height.h\")\n"
                  "  src/terrain/Height.cpp:2: terrain/Height -> overlay/Map (\"overlay/Map.h\")\n"
                  "  src/overlay/Map.cpp:2: overlay/Map -> overlay/Legend (\"overlay/Legend.hpp\")",
              }));
}

TEST(LayerCheck, ACycleReachingBeyondTheExcusedFoldersIsReported) {
    // Each include below is permitted by its row, so the cycle is the only thing left to report.
    // Game and world are excused, terrain is not.
    const std::string table =
        "game: world terrain\n"
        "world: game\n"
        "terrain: game\n"
        "cycles-allowed: game world\n";
    std::vector<Violation> violations =
        CheckTree(table, {{"src/game/Rules.cpp", "#include \"world/Slope.h\"\n#include \"terrain/Snow.h\"\n"},
                          {"src/world/Slope.cpp", "#include \"game/Rules.h\"\n"},
                          {"src/terrain/Snow.cpp", "#include \"game/Rules.h\"\n"}});
    // The two loops share game/Rules and so form one group with one violation. World/Slope is
    // listed among its modules, but the arrow shows the loop through terrain, the one that is not
    // excused.
    ASSERT_EQ(violations.size(), 1u) << testing::PrintToString(Messages(violations));
    EXPECT_EQ(violations[0].rule, Violation::Rule::IncludeCycle);
    EXPECT_EQ(violations[0].modules, (std::vector<std::string>{"game/Rules", "terrain/Snow", "world/Slope"}));
    EXPECT_EQ(violations[0].arrow, "game/Rules -> terrain/Snow -> game/Rules");
}

TEST(LayerCheck, FoldersOfTheTableMayBeMissingFromTheTree) {
    // Neither game nor platform exists in the tree. The include of game passes because app's row
    // names it, and the one of platform is forbidden because the row does not.
    const std::string table = "app: game core\ngame:\ncore:\nplatform:\n";
    std::vector<Violation> violations =
        CheckTree(table, {{"src/app/App.cpp", "#include \"game/Rules.h\"\n#include \"platform/Io.h\"\n"}});
    EXPECT_EQ(Messages(violations),
              (std::vector<std::string>{"src/app/App.cpp:2: forbidden include app -> platform (\"platform/Io.h\")"}));
}

// A table that must be refused, and how the error must begin; the rest of the wording is left
// free.
struct BadTable {
    std::string text;
    std::string messageStart;
};

class LayerTableErrors : public testing::TestWithParam<BadTable> {};

TEST_P(LayerTableErrors, NameTheLine) {
    try {
        LayerCheck::ParseTable(GetParam().text, "layers.txt");
        // Reached only when the parser did not throw. An exception of another type is not caught
        // below and fails the test as well.
        FAIL() << "accepted:\n" << GetParam().text;
    } catch (const std::runtime_error& error) {
        // substr stops at the end of a shorter message, which then compares unequal instead of
        // throwing.
        EXPECT_EQ(std::string(error.what()).substr(0, GetParam().messageStart.size()), GetParam().messageStart);
    }
}

INSTANTIATE_TEST_SUITE_P(LayerCheck, LayerTableErrors,
                         testing::Values(BadTable{"core: formats\nformats platform\n", "layers.txt:2: expected"},
                                         BadTable{"core:\n# comment\ncore:\n", "layers.txt:3: folder 'core' has a second"},
                                         BadTable{"core: fromats\n", "layers.txt:1: folder 'fromats' has no row"},
                                         BadTable{"core:\ncycles-allowed: core gmae\n",
                                                  "layers.txt:2: folder 'gmae' has no row"}));

}  // namespace
