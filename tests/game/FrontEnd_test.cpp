// The front end's rules that need no window: the name entry's typed characters, the display and
// sound screens' steps, and the mountain list read from a data directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/ChoiceMenus.h"
#include "game/OptionsScreens.h"
#include "game/PlayerScreens.h"
#include "game/UI.h"
#include "support/TestEnvironment.h"

namespace {

using Strings = std::vector<std::string>;

// The name entry's text after typing keys into an empty entry (the cursor at its end).
std::string Typed(const std::string& keys) {
    // The rest of the array is zero, so the text is a terminated string holding just the cursor.
    char text[PlayerScreens::NameTextSize] = {PlayerScreens::Cursor};
    // The cast matters for characters above 127: where char is signed, \xe9 would otherwise arrive
    // as a negative number.
    for (char key : keys) PlayerScreens::ApplyTypedKey(text, static_cast<unsigned char>(key));
    return text;
}

TEST(NameEntry, TakesLettersAlwaysAndDigitsSpacesAndDashesAfterAFirstCharacter) {
    // In "Snowfux\b\box" the backspaces remove "x" and "u" before "ox" is added. A backspace on an
    // empty entry does nothing. The name holds at most 48 characters: of 60 typed the last 12 are
    // lost, and after one backspace "b" fits but "c" does not.
    struct Case {
        std::string keys, text;
    } cases[] = {
        {"", "_"},
        {"-Snowfox", "Snowfox_"},
        {"Snow-fox 2", "Snow-fox 2_"},
        {"1 -x", "x_"},
        {"Snowfux\b\box", "Snowfox_"},
        {"\b\ba", "a_"},
        {"Ann\x7f\xe9!?", "Ann_"},
        {std::string(60, 'a'), std::string(48, 'a') + "_"},
        {std::string(48, 'a') + "\bbc", std::string(47, 'a') + "b_"},
    };
    for (const Case& c : cases) EXPECT_EQ(Typed(c.keys), c.text) << "typed \"" << c.keys << "\"";
    char text[PlayerScreens::NameTextSize] = {PlayerScreens::Cursor};
    EXPECT_TRUE(PlayerScreens::ApplyTypedKey(text, 13)) << "Return is told to the screen";
    EXPECT_STREQ(text, "_") << "and typed into nothing";
}

TEST(OptionSteps, TheDisplaySlidersWrapOrStopAtTheirEnds) {
    using namespace OptionsScreens;
    const int left = UI::ActionLeft, select = UI::ActionSelect, right = UI::ActionRight;
    // Select past the top wraps the mesh slider to 1, also from 16. The texture resolution wraps
    // only when the step lands on 11, so 16 is brought back to 10. The build limit never wraps and
    // stays within 3 to 16.
    struct Case {
        int value, action, mesh, texture, limit;
    } cases[] = {
        // value, action: the terrain mesh slider, the texture resolution, the build limit after it
        {10, right, 10, 10, 11}, {10, select, 1, 1, 11}, {9, select, 10, 10, 10}, {1, left, 1, 1, 3},
        {16, select, 1, 10, 16}, {16, right, 10, 10, 16}, {3, left, 2, 2, 3}, {0, right, 1, 1, 3},
        {5, left, 4, 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepTerrainMeshDetail(static_cast<float>(c.value), c.action), static_cast<float>(c.mesh))
            << c.value << " action " << c.action;
        EXPECT_EQ(StepTextureResolution(c.value, c.action), c.texture) << c.value << " action " << c.action;
        EXPECT_EQ(StepTextureBuildLimit(c.value, c.action), c.limit) << c.value << " action " << c.action;
    }
    EXPECT_EQ(StepTextureResolution(10, select), 1) << "11 wraps to 1";
}

TEST(OptionSteps, VolumesAndTheMusicFormatStayInTheirRanges) {
    using OptionsScreens::StepSoundValue;
    // The last two arguments are the step and the maximum. Select steps up like right but does not
    // wrap, and 2 - 5 stops at 0.
    EXPECT_EQ(StepSoundValue(50, UI::ActionRight, 5, 100), 55);
    EXPECT_EQ(StepSoundValue(50, UI::ActionSelect, 5, 100), 55);
    EXPECT_EQ(StepSoundValue(50, UI::ActionLeft, 5, 100), 45);
    EXPECT_EQ(StepSoundValue(100, UI::ActionRight, 5, 100), 100);
    EXPECT_EQ(StepSoundValue(2, UI::ActionLeft, 5, 100), 0);
    EXPECT_EQ(StepSoundValue(2, UI::ActionRight, 1, 2), 2);
    EXPECT_EQ(StepSoundValue(0, UI::ActionLeft, 1, 2), 0);
}

TEST(MountainList, FilesAndDirectoriesWithTheirFileSortedWithoutCase) {
    TestEnvironment::TempDir data;
    // A fatal failure here leaves only the lambda, so the test itself runs on to the comparison.
    auto makeDirectory = [&](const std::string& name) { ASSERT_EQ(mkdir(data.File(name).c_str(), 0775), 0) << name; };
    // This file and the directory "Brenvale" differ only in case, and both are listed: ignoring
    // case affects the order, not which entries count as the same.
    data.Write("brenvale.qvt", "");
    makeDirectory("Alder");
    data.Write("Alder/Alder.qvt", "");
    makeDirectory("Brenvale");
    data.Write("Brenvale/Brenvale.qvt", "");
    makeDirectory("Empty");
    data.Write("Empty/Other.qvt", "");
    makeDirectory("dir.qvt");
    // Left out because of its capitals: the mountain extension must match exactly.
    data.Write("cairn.QVT", "");
    data.Write("notes.txt", "");
    data.Write("Copse.qvt", "");
    EXPECT_EQ(ChoiceMenus::ListMountains(data.Path()), (Strings{"Alder", "brenvale", "Brenvale", "Copse"}))
        << "a directory without its file, a directory named like a file and other extensions are left out";
    // A directory that does not exist gives an empty list, not an error.
    EXPECT_EQ(ChoiceMenus::ListMountains(data.File("missing")), Strings{});
}

}  // namespace
