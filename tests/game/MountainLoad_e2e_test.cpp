// The real program starts on the generated demo mountain and draws its ground in the first frame:
// every section and the files they name are read (every object record loaded), and a start without
// the lightmap cache writes it for the next start to read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "support/GameRunner.h"
#include "support/TestEnvironment.h"
#include "tools/lib/Props.h"
#include "tools/lib/RunMeshes.h"

namespace {

using TestEnvironment::GameRunner;

const char Cache[] = "data/Brenvale/Brenvale.dat";

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct stat Status(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

// The share of a binary PPM frame's pixels that are not black; -1 when it is no such frame.
double LitShare(const std::string& ppm) {
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t start = static_cast<size_t>(in.tellg()) + 1;
    if (magic != "P6" || maximum != 255 || ppm.size() != start + pixels * 3) return -1;
    size_t lit = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const char* p = &ppm[start + i * 3];
        lit += p[0] != 0 || p[1] != 0 || p[2] != 0;
    }
    return static_cast<double>(lit) / static_cast<double>(pixels);
}

TEST(MountainLoadEndToEnd, TheGameStartsOnBrenvaleWithACleanGuiLogAndDrawsItsGround) {
    GameRunner game;
    // A black sky, fog and background without clouds: what is not black is the mountain.
    bitmap32 black(15, 1);
    for (int i = 0; i < 15; ++i) black.pixels[i] = 0x000000FFu;
    ASSERT_TRUE(PSD::WriteBitmap(game.File("data/skydome.psd").c_str(), black, false));
    ASSERT_TRUE(game.StartAndWaitForFirstFrame({"Fullscreen=0", "Clouds=0"})) << game.Output();
    const std::string frame = ReadWhole(game.FirstFramePath());
    TestEnvironment::ReplaceFile(TestEnvironment::OutputDir() + "/brenvale_first_frame.ppm", frame);
    EXPECT_GT(LitShare(frame), 0.2) << "the ground in the first frame";
    EXPECT_EQ(game.QuitAndWait(), 0) << game.Output();
    const std::string filesUsed = game.ReadFile("data/files-used.txt");
    EXPECT_NE(filesUsed.find("Brenvale/Brenvale.qvt\n"), std::string::npos) << filesUsed;
    const std::string log = game.ReadFile("data/gamegui.log");
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_TRUE(game.FileExists("data/Brenvale/Brenvale.dat")) << "the lightmap cache was written beside the mountain";
}

TEST(MountainLoadEndToEnd, EverySectionIsReadWithTheFilesItNames) {
    GameRunner game;
    ASSERT_TRUE(game.StartAndWaitForFirstFrame({"Fullscreen=0"})) << game.Output();
    EXPECT_EQ(game.QuitAndWait(), 0) << "the regions, the last section, loaded too:\n" << game.Output();
    const std::string filesUsed = "\n" + game.ReadFile("data/files-used.txt");
    for (const std::string& model : Props::TableModels())
        EXPECT_NE(filesUsed.find("\n" + model + "\n"), std::string::npos) << model << " of the models section";
    for (const std::string& model : RunMeshes::TableModels())
        EXPECT_NE(filesUsed.find("\n" + model + "\n"), std::string::npos) << model << " of the runs and the lift";
    for (const char* image : {"shadetable.psd", "skydome.psd", "snowflake.psd", "cloud0.psd"})
        EXPECT_NE(filesUsed.find(std::string("\n") + image + "\n"), std::string::npos) << image << ":\n" << filesUsed;
}

TEST(MountainLoadEndToEnd, WithoutTheLightmapCacheTheFirstStartWritesItAndTheNextReadsIt) {
    GameRunner first;
    first.Remove(Cache);
    ASSERT_TRUE(first.StartAndWaitForFirstFrame({"Fullscreen=0"})) << first.Output();
    EXPECT_EQ(first.QuitAndWait(), 0) << first.Output();
    ASSERT_TRUE(first.FileExists(Cache)) << "the first start wrote it";
    const std::string written = first.ReadFile(Cache);
    EXPECT_TRUE(written == ReadWhole(TestEnvironment::BuildDir() + "/" + Cache))
        << "the lightmaps of the build's cache: lit alike";

    // The next start, in a tree of its own with the cache the first one wrote.
    GameRunner next;
    next.WriteFile(Cache, written);
    const struct stat before = Status(next.File(Cache));
    ASSERT_TRUE(next.StartAndWaitForFirstFrame({"Fullscreen=0"})) << next.Output();
    EXPECT_EQ(next.QuitAndWait(), 0) << next.Output();
    const struct stat after = Status(next.File(Cache));
    EXPECT_EQ(after.st_ino, before.st_ino) << "read, not replaced";
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_TRUE(next.ReadFile(Cache) == written);
}

}  // namespace
