// The coverage and the surfaces in the running game: Brenvale starts with its coverage, read from
// its warm cache; a mountain's own shade table is reset at its load; the coverage goes with the
// mountain.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/GameLoopOpen.h"
#include "core/Bitmap.h"
#include "core/Psd.h"
#include "core/Utility.h"
#include "game/Game.h"
#include "game/MountainLoad.h"
#include "support/FixtureMountain.h"
#include "support/TestEnvironment.h"
#include "support/TestWindow.h"
#include "terrain/CoverageLookup.h"
#include "terrain/Surface.h"
#include "terrain/TerrainCoverage.h"
#include "tools/lib/RunsFile.h"

namespace {

using MountainCoverage = TestWindow::EmptyWorldWindow;

ino_t Inode(const std::string& path) {
    // stat follows links, so a linked file gives the number of the file it points to, and two
    // paths to one file compare equal.
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST_F(MountainCoverage, TheGameStartsOnBrenvaleWithItsCoverageFromTheWarmCache) {
    const std::string cache = "data/Brenvale/Brenvale.dat";
    // Taken before the load, to be compared with the number after it. A cache written anew is a
    // new file under the old name and would have another number.
    const ino_t built = Inode(TestEnvironment::BuildDir() + "/" + cache);
    ASSERT_EQ(Inode(directory.File(cache)), built) << "the program directory links the build's cache";
    AddBrenvaleLoaders();
    Game::LoadMountain("Brenvale");
    EXPECT_EQ(Inode(directory.File(cache)), built) << "read, not written anew";
    EXPECT_GT(Terrain::GetBlocks().size(), 50u);
    EXPECT_EQ(Surface::GetTypeCount(), 9);

    std::vector<RunsFile::Run> runs;
    std::string reason;
    ASSERT_TRUE(RunsFile::Read(directory.File("data/Brenvale/Brenvale.runs"), &runs, &reason)) << reason;
    for (const RunsFile::Run& run : runs) {
        // The middle by index: for 5 points it is index 2. The height is passed as 0 below, since
        // the surface is looked up from x and z.
        const RunsFile::Point& middle = run.centre[run.centre.size() / 2];
        EXPECT_EQ(Terrain::GetSurfaceType({static_cast<float>(middle.x), 0, static_cast<float>(middle.z)}), 3)
            << run.name << ": hardpack";
    }
    // Clear must empty the blocks and leave the lookup answering 0, the type for a place without
    // coverage, instead of reading what the mountain left.
    Game::Clear();
    EXPECT_TRUE(Terrain::GetBlocks().empty());
    EXPECT_EQ(Terrain::GetSurfaceType({0, 0, 0}), 0);
}

TEST_F(MountainCoverage, ACacheCutShortIsComputedAnewAndReplacedWhole) {
    const std::string cache = "data/Brenvale/Brenvale.dat";
    std::string built;
    {
        Utility::FilePtr file(fopen((TestEnvironment::BuildDir() + "/" + cache).c_str(), "rb"));
        ASSERT_NE(file, nullptr);
        // fgetc's result is kept in an int, because as a char the byte 0xFF could not be told from
        // the end of the file.
        for (int c; (c = fgetc(file.get())) != EOF;) built.push_back(static_cast<char>(c));
    }
    // The start of the file is unchanged, first byte included, so neither its time nor its format
    // rules it out; the shortage shows once the load reads past 5000 bytes.
    directory.Write(cache, built.substr(0, 5000));  // a new file, newer than the mountain's
    AddBrenvaleLoaders();
    Game::LoadMountain("Brenvale");
    EXPECT_GT(Terrain::GetBlocks().size(), 50u);
    // Compared inside EXPECT_TRUE, so a difference does not print two whole binary files.
    EXPECT_TRUE(directory.Read(cache) == built) << "the new cache is the build's: lit at the same settings";
}

TEST_F(MountainCoverage, EachLoadResetsTheShadeTableFromTheMountainsOwnImageFirst) {
    // Stops the test when the helper fails fatally, since the load below needs its files.
    ASSERT_NO_FATAL_FAILURE(TestEnvironment::WriteEmptyMountain(directory.Path(), "Dusk"));
    bitmap32 table(256, 1);
    // All 256 entries are the same colour, so it does not matter which shade is asked for. The top
    // byte is red, which makes 0x11 the first component.
    for (int i = 0; i < 256; ++i) table.pixels[i] = 0x11223300u | 255;
    ASSERT_TRUE(PSD::WriteBitmap(directory.File("data/Dusk/shadetable.psd").c_str(), table, false));
    Game::LoadMountain("Dusk");
    EXPECT_EQ(Surface::GetShade(7)[0], 0x11) << "Dusk's own shade table";
    EXPECT_TRUE(Terrain::GetBlocks().empty()) << "an empty coverage section";
    Game::Clear();
    // The fixture mountain brings no shade table of its own, so Dusk's must not stay behind from
    // the earlier load.
    Game::LoadMountain(TestEnvironment::FixtureMountainName);
    EXPECT_NE(Surface::GetShade(7)[0], 0x11) << "the shared one again";
}

}  // namespace
