// The topography in the running game: the load step and "ShowCheckCode", the mesh's clear with
// the mountain, "total nodes", and Brenvale showing its check code.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/FrameStatistics.h"
#include "app/GameLoopOpen.h"
#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/Utility.h"
#include "game/Game.h"
#include "game/MountainFile.h"
#include "game/MountainLoad.h"
#include "support/FixtureMountain.h"
#include "support/TestWindow.h"
#include "terrain/TerrainMesh.h"
#include "terrain/TerrainMeshHeap.h"
#include "terrain/Topography.h"

namespace {

class MountainTopography : public TestWindow::EmptyWorldWindow {
protected:
    void TearDown() override {
        // The setting would otherwise stay on for the tests that follow.
        Config::SetBool("ShowCheckCode", false);
        EmptyWorldWindow::TearDown();
    }

    // The console lines of a load that start with "checkcode = ".
    static std::string CheckCodeLines(const char* mountain) {
        // Lines from earlier loads would be counted too, so the console is emptied first.
        Console::ClearOutput();
        Game::LoadMountain(mountain);
        std::string lines;
        for (int back = Console::LineCount - 1; back >= 1; --back) {
            const std::string line = Console::GetLine(back);
            if (line.rfind("checkcode = ", 0) == 0) lines += line;
        }
        return lines;
    }
};

TEST_F(MountainTopography, ShowCheckCodePrintsTheCodesLow16BitsAndTheMeshGoesWithTheMountain) {
    ASSERT_NO_FATAL_FAILURE(TestEnvironment::WriteEmptyMountain(directory.Path(), "Coded"));
    // The empty mountain's root, after the frame, replaced by one of the same size.
    std::string bytes = directory.Read("data/Coded/Coded.qvt");
    // The sum is 0x20F00, which doesn't fit 16 bits: the print keeps 0x0F00, that is 3840.
    const std::string root = {'\xFF', '\xFF', '\xFF', '\xFF', 2, 0, '\xF0'};  // 65535 + 65535 + 2 + 0xF00
    // The header is two words of four bytes, so the root starts at byte 8. Keeping its size leaves
    // every later section where it was.
    bytes.replace(8, root.size(), root);
    directory.Write("data/Coded/Coded.qvt", bytes);

    EXPECT_EQ(CheckCodeLines("Coded"), "") << "off by default";
    EXPECT_NE(TerrainMesh::GetRoot(), nullptr);
    // Heights are unsigned: read as a signed 16-bit number this one would be -1.
    EXPECT_EQ(TerrainMesh::GetRoot()->height[TerrainMesh::CentreHeight], 65535);
    Game::Clear();
    EXPECT_EQ(TerrainMesh::GetRoot(), nullptr);
    EXPECT_EQ(GameLoop::ReadRenderCounters().totalNodes, 0);

    Config::SetBool("ShowCheckCode", true);
    EXPECT_EQ(CheckCodeLines("Coded"), "checkcode = 3840\n") << "0x20F00, once";
    EXPECT_EQ(GameLoop::ReadRenderCounters().totalNodes, 1);
}

TEST_F(MountainTopography, BrenvaleShowsItsCheckCode) {
    AddBrenvaleLoaders();
    Utility::FilePtr file(fopen(directory.File("data/Brenvale/Brenvale.qvt").c_str(), "rb"));
    ASSERT_NE(file, nullptr);
    // The header must be read first, as the terrain is read on from where it leaves the file.
    MountainFile::ReadHeader(file.get(), "Brenvale.qvt");
    // Loading the terrain directly gives the full code to compare with, so the test needs no fixed
    // number that would change with the generated mountain.
    const uint32_t code = TerrainMesh::Load(file.get(), "Brenvale.qvt");
    // Takes this mesh away before LoadMountain builds its own from the same file.
    TerrainMesh::Clear();

    Config::SetBool("ShowCheckCode", true);
    EXPECT_EQ(CheckCodeLines("Brenvale"), "checkcode = " + std::to_string(code & 0xFFFF) + "\n");
    EXPECT_EQ(GameLoop::ReadRenderCounters().totalNodes, TerrainMesh::GetSquareCount());
    EXPECT_GT(TerrainMesh::GetSquareCount(), 100000);
}

}  // namespace
