// Writes the demo mountain, Brenvale, into the runnable tree's data directory.
// Usage: make_mountain DATA_DIRECTORY
//
// The mountain file holds the frame and the sections whose readers the game has, in the file's
// order; its scripts (preload.lua, postload.lua, and the region scripts the regions section
// embeds) are hand-written in data/Brenvale/ and read from their copies in the data directory,
// which the build makes first. Beside it, Brenvale.runs holds the runs' corridors that the shape
// was carved with, Brenvale.dat its lightmap cache, lit as the game lights it, and PerfTestPath.dat
// the performance test's flight. The visual-model table lists the props, which
// make_models must have written into the data directory first; the objects section stands the
// trees and props on the ground and the coverage, off the runs.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "core/Error.h"
#include "core/Utility.h"
#include "terrain/Regions.h"
#include "terrain/TerrainCoverage.h"
#include "terrain/TerrainMeshHeap.h"
#include "terrain/TerrainMeshQuery.h"
#include "tools/lib/BrenvaleCoverage.h"
#include "tools/lib/BrenvaleObjects.h"
#include "tools/lib/BrenvaleRegions.h"
#include "tools/lib/BrenvaleShape.h"
#include "tools/lib/Ground.h"
#include "tools/lib/LightmapWarmup.h"
#include "tools/lib/MountainWriter.h"
#include "tools/lib/PerfFlight.h"
#include "tools/lib/Props.h"
#include "tools/lib/RunMeshes.h"
#include "tools/lib/RunObjects.h"
#include "tools/lib/RunsFile.h"
#include "tools/lib/TerrainBuilder.h"
#include "world/Model.h"
#include "world/StickMan.h"

namespace {

const char MountainName[] = "Brenvale";

std::string topography;  // the section's bytes, which Ground has loaded as the game will
std::string coverage;    // the coverage section's bytes, from the ground and the runs
BrenvaleObjects::Objects objects;  // on the ground and the coverage, off the runs
std::string gateScript, weatherGateScript;  // embedded in the regions
std::vector<Regions::Outline> regions;      // the gates along the runs
RunObjects::Objects runObjects;     // the runs' starts and finish rows, the chair lift

// The performance test's flight: down the Black Face to the valley, then east along the Valley
// Trail between its forests, above the mesh as the game loads it.
bool WritePerfTestPath(const std::string& directory, std::string* reason) {
    const std::vector<RunsFile::Run>& runs = BrenvaleShape::Runs();
    const RunsFile::Run* down = RunsFile::Find(runs, "Black Face");
    const RunsFile::Run* along = RunsFile::Find(runs, "Valley Trail");
    if (down == nullptr || along == nullptr) {
        *reason = "the Black Face or the Valley Trail is gone";
        return false;
    }
    const std::vector<RunsFile::Run> flown = {PerfFlight::TurnInto(*down, *along)};
    return PerfFlight::Write(directory + "/" + PerfTestPath::FileName, PerfFlight::Make(flown, TerrainMesh::GetHeight), reason);
}

// Builds the mesh from Brenvale's shape and adopts its section as the ground of every later
// placement; false with *reason when that failed.
bool MakeTerrain(std::string* reason) {
    BrenvaleShape::Make();
    TerrainBuilder::Build(BrenvaleShape::Field());
    BrenvaleShape::Free();
    const int nodes = TerrainMesh::GetSquareCount();
    uint32_t code;
    if (!Ground::WriteSection(&topography, &code)) {
        *reason = "the topography could not be written";
        return false;
    }
    try {
        if (Ground::Adopt(topography, "Brenvale.qvt") != code) {
            *reason = "the game reads another check code";
            return false;
        }
    } catch (const Error& error) {
        *reason = error.Message();
        return false;
    }
    printf("make_mountain: Brenvale: %d nodes, checkcode = %d\n", nodes, static_cast<int>(code & 0xFFFF));
    return true;
}

// The coverage section, and the objects it places.
bool MakeCoverage() {
    const std::vector<Terrain::CoverageCells> blocks = BrenvaleCoverage::Make(BrenvaleShape::Runs());
    objects = BrenvaleObjects::Place(BrenvaleShape::Runs(), blocks);
    printf("make_mountain: Brenvale: %zu trees, %zu static objects\n", objects.trees.size(), objects.statics.size());
    runObjects = RunObjects::Place(BrenvaleShape::Runs());
    printf("make_mountain: Brenvale: %zu starts, %zu finish lines, a lift of %zu towers\n", runObjects.starts.size(),
           runObjects.lines.size(), runObjects.lift.towers.size());
    return MountainWriter::WriteToString([&](FILE* stream) { return Terrain::WriteCoverage(stream, blocks); }, &coverage);
}

// The visual-model table: the props, then the boarder's figure that every start names ("stk"
// names no file: its loader reads the figure's parts), then the banner and the lift's models.
std::vector<std::string> VisualModels() {
    std::vector<std::string> names = Props::TableModels();
    names.push_back("boarder.stk");
    names.insert(names.end(), RunMeshes::TableModels().begin(), RunMeshes::TableModels().end());
    return names;
}

// The 1-based entry of that model in the visual-model table.
uint32_t VisualIndex(const std::string& name) {
    const std::vector<std::string> names = VisualModels();
    return static_cast<uint32_t>(std::find(names.begin(), names.end(), name) - names.begin()) + 1;
}

bool WriteRunObjects(FILE* file) {
    const RunObjects::Visuals visuals = {VisualIndex("boarder.stk"), VisualIndex(RunMeshes::Banner),
                                         VisualIndex(RunMeshes::LiftBase), VisualIndex(RunMeshes::LiftTop),
                                         VisualIndex(RunMeshes::LiftTower)};
    return RunObjects::Write(file, runObjects, visuals);
}

bool WriteBrenvale(FILE* file) {
    if (fwrite(topography.data(), 1, topography.size(), file) != topography.size()) return false;
    if (fwrite(coverage.data(), 1, coverage.size(), file) != coverage.size()) return false;
    if (!Model::WriteGModels(file, VisualModels()) || !BrenvaleObjects::WriteSolids(file) ||
        !BrenvaleObjects::WriteObjects(file, objects, RunObjects::RecordCount(runObjects)) || !WriteRunObjects(file))
        return false;
    return Regions::Write(file, regions);
}

// The whole of the mountain directory's script name into *text; false with *reason.
bool ReadScript(const std::string& directory, const char* name, std::string* text, std::string* reason) {
    const std::string path = directory + "/" + name;
    Utility::FilePtr file(fopen(path.c_str(), "rb"));
    text->clear();
    char buffer[4096];
    for (size_t n; file != nullptr && (n = fread(buffer, 1, sizeof buffer, file.get())) > 0;) text->append(buffer, n);
    if (file != nullptr && ferror(file.get()) == 0) return true;
    *reason = "can't read the region script " + path;
    return false;
}

// The region scripts from the mountain's directory; false with *reason.
bool ReadRegionScripts(const std::string& directory, std::string* reason) {
    return ReadScript(directory, BrenvaleRegions::GateScript, &gateScript, reason) &&
           ReadScript(directory, BrenvaleRegions::WeatherGateScript, &weatherGateScript, reason);
}

// The first model of the tables that is in neither the mountain's directory nor the data
// directory, where the game looks for them (for a figure, the first of its parts); empty when
// all are there.
std::string MissingModel(const std::string& dataDirectory, const std::string& mountainDirectory) {
    std::vector<std::string> files;
    for (const std::string& name : VisualModels()) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".stk") == 0)
            files.insert(files.end(), std::begin(StickMan::PartFiles), std::end(StickMan::PartFiles));
        else files.push_back(name);
    }
    for (const std::string& name : files) {
        struct stat status;
        if (stat((mountainDirectory + "/" + name).c_str(), &status) != 0 &&
            stat((dataDirectory + "/" + name).c_str(), &status) != 0)
            return name;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_mountain DATA_DIRECTORY\n");
        return 2;
    }
    const std::string directory = std::string(argv[1]) + "/" + MountainName;
    mkdir(directory.c_str(), 0775);
    const std::string path = directory + "/" + MountainName + ".qvt";
    const std::string runsPath = directory + "/" + MountainName + ".runs";
    const std::string missing = MissingModel(argv[1], directory);
    if (!missing.empty()) {
        fprintf(stderr, "make_mountain: Brenvale's model %s is not in %s (make_models writes it)\n", missing.c_str(), argv[1]);
        return 1;
    }
    std::string reason;
    if (!ReadRegionScripts(directory, &reason)) {
        fprintf(stderr, "make_mountain: %s\n", reason.c_str());
        return 1;
    }
    if (!MakeTerrain(&reason)) {
        fprintf(stderr, "make_mountain: can't make Brenvale's terrain: %s\n", reason.c_str());
        return 1;
    }
    if (!RunsFile::Write(runsPath, BrenvaleShape::Runs(), &reason)) {
        fprintf(stderr, "make_mountain: can't write %s: %s\n", runsPath.c_str(), reason.c_str());
        return 1;
    }
    if (!WritePerfTestPath(directory, &reason)) {
        fprintf(stderr, "make_mountain: can't write Brenvale's performance test path: %s\n", reason.c_str());
        return 1;
    }
    regions = BrenvaleRegions::Make(BrenvaleShape::Runs(), gateScript, weatherGateScript);
    if (!MakeCoverage()) {
        fprintf(stderr, "make_mountain: can't write Brenvale's coverage\n");
        return 1;
    }
    if (!MountainWriter::Write(path, WriteBrenvale, &reason)) {
        fprintf(stderr, "make_mountain: can't write %s: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    LightmapWarmup::Report lit;
    if (!LightmapWarmup::Write(argv[1], MountainName, coverage, &lit, &reason)) {
        fprintf(stderr, "make_mountain: can't write Brenvale's lightmap cache: %s\n", reason.c_str());
        return 1;
    }
    printf("make_mountain: Brenvale: %d coverage blocks, %ld lightmap texels (at most %d x %d), lit in %.2f s\n",
           lit.blocks, lit.texels, lit.widest, lit.tallest, lit.seconds);
    return 0;
}
