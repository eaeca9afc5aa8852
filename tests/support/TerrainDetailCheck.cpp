#include "support/TerrainDetailCheck.h"

#include <cstdarg>
#include <cstdio>

#include "terrain/TerrainMesh.h"
#include "terrain/TerrainMeshHeap.h"
#include "terrain/TerrainMeshUpdate.h"

namespace TestEnvironment {
namespace {

using TerrainMesh::qcorner;
using TerrainMesh::qsquare;

constexpr int WorldEnd = -TerrainMesh::RootOrigin;
constexpr int MaxCount = 4;  // two quadrants on each side of an edge
const char* const DirectionNames[4] = {"east", "north", "west", "south"};

int Enabled(const qsquare* node, int quadrant) {
    return node != nullptr && (node->enabled & TerrainMesh::ChildFlag(quadrant)) != 0 ? 1 : 0;
}
bool HasEdge(const qsquare& node, int direction) { return (node.enabled & TerrainMesh::EdgeFlag(direction)) != 0; }

// Walks the tree once, handing each node its four neighbours of its level (null where none), so
// the check costs a visit per node.
class Check {
public:
    std::string fault;
    int nodes = 0;

    // A node the update reaches, with its neighbours of its level.
    void Visit(const qcorner& r, const qsquare* const around[4]) {
        ++nodes;
        const qsquare& s = *r.square;
        CheckCounts(r, around);
        CheckEdges(r, around);
        for (int i = 0; i < 4; ++i) {
            if (s.child[i] == TerrainMesh::NoSquare) {
                if (Enabled(&s, i)) Fail(r.level, r.x0, r.z0, "child %d is enabled but absent", i);
                continue;
            }
            const qcorner child = TerrainMesh::ChildCorner(r, s, i);
            if (!Enabled(&s, i)) {
                VisitUnreached(*child.square, child.level, child.x0, child.z0);
                continue;
            }
            const qsquare* childAround[4];
            for (int d = 0; d < 4; ++d) {
                const int mirrored = i ^ 1 ^ ((d & 1) << 1);
                const bool sibling = ((d - i) & 2) != 0;
                const qsquare* across = sibling ? &s : around[d];
                childAround[d] = across != nullptr ? TerrainMesh::Square(across->child[mirrored]) : nullptr;
            }
            Visit(child, childAround);
        }
    }

    // A node the update does not reach: it carries nothing, and is one of the file's. Whatever
    // would count towards it is an enabled quadrant of a reached neighbour, whose edge flag the
    // neighbour's own check finds unmirrored here.
    void VisitUnreached(const qsquare& s, int level, int x0, int z0) {
        ++nodes;
        if (s.enabled != 0) Fail(level, x0, z0, "flags 0x%02X on a node the update does not reach", s.enabled);
        if ((s.countsAndMarks & (TerrainMesh::EastCountMask | TerrainMesh::SouthCountMask)) != 0) {
            Fail(level, x0, z0, "counts on a node the update does not reach");
        }
        if ((s.countsAndMarks & TerrainMesh::StaticMark) == 0) Fail(level, x0, z0, "a dynamic node the update does not reach");
        const int h = 1 << level;
        for (int i = 0; i < 4; ++i) {
            if (s.child[i] == TerrainMesh::NoSquare) continue;
            const bool east = i == TerrainMesh::NorthEastQuadrant || i == TerrainMesh::SouthEastQuadrant;
            const bool south = i == TerrainMesh::SouthWestQuadrant || i == TerrainMesh::SouthEastQuadrant;
            VisitUnreached(*TerrainMesh::Square(s.child[i]), level - 1, x0 + (east ? h : 0), z0 + (south ? h : 0));
        }
    }

private:
    // The first fault only: later ones tend to follow from it.
    __attribute__((format(printf, 5, 6))) void Fail(int level, int x0, int z0, const char* format, ...) {
        if (!fault.empty()) return;
        char what[160], text[240];
        va_list args;
        va_start(args, format);
        vsnprintf(what, sizeof what, format, args);
        va_end(args);
        snprintf(text, sizeof text, "node of level %d at (%d, %d): %s", level, x0, z0, what);
        fault = text;
    }

    void CheckCounts(const qcorner& r, const qsquare* const around[4]) {
        const qsquare& s = *r.square;
        const int east = TerrainMesh::EastCount(s), south = TerrainMesh::SouthCount(s);
        if (east > MaxCount || south > MaxCount) Fail(r.level, r.x0, r.z0, "a count wrapped: east %d, south %d", east, south);
        const int eastWanted = Enabled(&s, 0) + Enabled(&s, 3) + Enabled(around[TerrainMesh::East], 1) +
                               Enabled(around[TerrainMesh::East], 2);
        const int southWanted = Enabled(&s, 2) + Enabled(&s, 3) + Enabled(around[TerrainMesh::South], 0) +
                                Enabled(around[TerrainMesh::South], 1);
        if (east != eastWanted) Fail(r.level, r.x0, r.z0, "east count %d, %d children touch the edge", east, eastWanted);
        if (south != southWanted) Fail(r.level, r.x0, r.z0, "south count %d, %d children touch the edge", south, southWanted);
    }

    void CheckEdges(const qcorner& r, const qsquare* const around[4]) {
        const qsquare& s = *r.square;
        const int size = 2 << r.level;
        const bool onBorder[4] = {r.x0 + size == WorldEnd, r.z0 == TerrainMesh::RootOrigin, r.x0 == TerrainMesh::RootOrigin,
                                  r.z0 + size == WorldEnd};
        for (int d = 0; d < 4; ++d) {
            if (!HasEdge(s, d)) continue;
            if (around[d] == nullptr && !onBorder[d]) Fail(r.level, r.x0, r.z0, "%s edge flag without a neighbour", DirectionNames[d]);
        }
        for (int d = 0; d < 4; ++d) {
            if (around[d] != nullptr && HasEdge(s, d) != HasEdge(*around[d], d ^ 2)) {
                Fail(r.level, r.x0, r.z0, "%s edge flag %d, the neighbour's %d", DirectionNames[d], HasEdge(s, d),
                     HasEdge(*around[d], d ^ 2));
            }
        }
        // An enabled quadrant i stands on the edge vertices at its ends, i and i + 1.
        for (int i = 0; i < 4; ++i) {
            if (Enabled(&s, i) && (!HasEdge(s, i) || !HasEdge(s, (i + 1) & 3))) {
                Fail(r.level, r.x0, r.z0, "quadrant %d is enabled without its edge vertices", i);
            }
        }
        // A border vertex owned by nobody is there only for the quadrants beside it.
        if (onBorder[TerrainMesh::North] && HasEdge(s, TerrainMesh::North) && Enabled(&s, 0) + Enabled(&s, 1) == 0) {
            Fail(r.level, r.x0, r.z0, "north edge flag on the world's border without a quadrant beside it");
        }
        if (onBorder[TerrainMesh::West] && HasEdge(s, TerrainMesh::West) && Enabled(&s, 1) + Enabled(&s, 2) == 0) {
            Fail(r.level, r.x0, r.z0, "west edge flag on the world's border without a quadrant beside it");
        }
    }
};

}  // namespace

std::string FindLevelOfDetailFault() {
    if (TerrainMesh::GetRoot() == nullptr) return "";
    Check check;
    const qsquare* none[4] = {};
    check.Visit(TerrainMesh::GetRootCorner(), none);
    if (check.fault.empty() && check.nodes != TerrainMesh::GetSquareCount()) {
        char text[120];
        snprintf(text, sizeof text, "%d nodes in the tree, %d taken from the heap", check.nodes, TerrainMesh::GetSquareCount());
        check.fault = text;
    }
    return check.fault;
}

}  // namespace TestEnvironment
