/*
 * Turns tree placement records into static objects, gathering trees that share an image and a
 * solid within one grid cell. Load reads a record into the spare tree and offers its location to
 * AddTree; if the grid refuses it, the tree itself goes into the store. BuildClumps later finishes
 * the gathered clumps and hands them over, and clumpsStored tells EmptyCells whether it still has
 * to free them.
 */
#include "world/Tree.h"

#include <algorithm>
#include <memory>

#include "core/GameLoop.h"
#include "core/Utility.h"
#include "formats/Assert.h"
#include "game/Game.h"
#include "world/ImageModel.h"
#include "world/Model.h"
#include "world/TreeClump.h"

namespace {

// The reciprocal of CellSize (1 / 50); change both together, or CellIndex and CellCentre disagree.
constexpr float CellsPerUnit = 0.02f;

// Read into by every type-1 record; it leaves only to become a static object of its own.
std::unique_ptr<Tree> spare;

std::vector<TreeClump*> cells[TreeGrid::Cells * TreeGrid::Cells];
bool clumpsStored = false;  // BuildClumps has handed the cells' clumps to the store

std::vector<TreeClump*>& CellAt(int row, int column) { return cells[row * TreeGrid::Cells + column]; }

// Cell 0 gives 0.5 * 50 - 3000 = -2975, cell 119 gives 2975.
float CellCentre(int index) { return (static_cast<float>(index) + 0.5f) * TreeGrid::CellSize - TreeGrid::HalfSize; }

// Forgets every cell's clumps, freeing them while the grid still owns them (a load that failed
// before its post-load step).
void EmptyCells() {
    for (std::vector<TreeClump*>& cell : cells) {
        if (!clumpsStored)
            for (TreeClump* clump : cell) delete clump;
        // Swapping with a temporary also gives up the vector's memory, which clear() need not do.
        std::vector<TreeClump*>().swap(cell);
    }
    clumpsStored = false;
}

void RegisterTreeLoader() { Model::AddObjectLoader(ObjectType::Tree, Tree::Load); }

const bool registered = (GameLoop::RegisterInitFunction(RegisterTreeLoader), Game::RegisterInitFunction(TreeGrid::Reset),
                         Game::RegisterPostLoadFunction(TreeGrid::BuildClumps),
                         Game::RegisterClearFunction(TreeGrid::Clear), true);

}  // namespace

void Tree::Load(FILE* file, const char*) {
    if (spare == nullptr) spare = std::make_unique<Tree>();
    spare->LoadPlacement(file);
    if (Utility::ReadPastEnd(file)) return;
    // The cast gives null for an absent visual as well as for one of another kind; the test below
    // then skips the grid.
    auto* image = dynamic_cast<GStamp*>(spare->visual);
    if (image == nullptr || !TreeGrid::AddTree(spare->location, image, spare->solid)) Model::AddStaticObject(spare.release());
}

bool Tree::Write(FILE* file, const vec3& location, uint32_t visual, uint32_t solid) {
    return Model::WriteObjectType(file, ObjectType::Tree) && WritePlacement(file, location, visual, solid);
}

namespace TreeGrid {

int CellIndex(float coordinate) {
    // Compared while a float, so that no coordinate converts out of range; -1 < cell < 0
    // truncates to 0.
    const float cell = (coordinate + HalfSize) * CellsPerUnit;
    // Negating the whole range test also refuses NaN, which fails both comparisons. 1010 gives
    // 80.2 and so cell 80; 3010 gives 120.2 and so -1.
    if (!(cell > -1.0f && cell < static_cast<float>(Cells))) return -1;
    return static_cast<int>(cell);
}

bool AddTree(const vec3& location, GStamp* image, SModel* solid) {
    const int row = CellIndex(location.z), column = CellIndex(location.x);
    if (row < 0 || column < 0) return false;
    std::vector<TreeClump*>& cell = CellAt(row, column);
    auto same = [image, solid](const TreeClump* clump) { return clump->GetImage() == image && clump->GetTreeSolid() == solid; };
    auto found = std::find_if(cell.begin(), cell.end(), same);
    if (found == cell.end()) {
        const vec3 centre = {CellCentre(column), 0.0f, CellCentre(row)};
        // The insertion invalidates found, so it takes the returned iterator. The centre serves
        // only until Finish moves the clump.
        found = cell.insert(cell.begin(), new TreeClump(centre, image, solid));
    }
    (*found)->AddTree(location);
    return true;
}

void Reset() { EmptyCells(); }

void BuildClumps() {
    // A second call would file the same clumps twice.
    if (clumpsStored) return;
    for (std::vector<TreeClump*>& cell : cells) {
        for (TreeClump* clump : cell) {
            clump->Finish();
            Model::AddStaticObject(clump);
        }
    }
    // The cells keep their pointers for GetCell, but from here EmptyCells must not delete them.
    clumpsStored = true;
}

void Clear() { EmptyCells(); }

const std::vector<TreeClump*>& GetCell(int row, int column) {
    KESTRUNE_ASSERT(row >= 0 && row < Cells && column >= 0 && column < Cells, "ask for a cell inside the tree grid");
    return CellAt(row, column);
}

}  // namespace TreeGrid
