/*
 * Reads the height stream into a tree of nodes by recursion, then walks the finished tree again to
 * compute the error bytes. The reading pass also sums the check code and passes height ranges up
 * from child to parent. Errors come second because they compare a node with heights below it and
 * write into its ancestors through the chain of corner records. The writer visits children in the
 * reader's order and sums the same terms, so a tree written and read again gives the same code.
 */
#include "terrain/Topography.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Error.h"
#include "core/Utility.h"
#include "terrain/LoadProgress.h"
#include "terrain/TerrainMeshHeap.h"

namespace TerrainMesh {
namespace {

// Children follow in this order, so a node's north and west neighbours are read before it.
constexpr int ChildOrder[4] = {NorthWestQuadrant, NorthEastQuadrant, SouthWestQuadrant, SouthEastQuadrant};
constexpr uint8_t ChildMaskBits = 0x0F;
constexpr int ReadProgressInterval = 8192;
constexpr int ErrorProgressInterval = 4096;

// Counts every node read or whose errors are computed, over all loads, for the loading screen.
int progressCounter = 0;

// Both passes share the counter and loads do not reset it, so updates fall on multiples of the
// interval in the running total, the first at count 0.
void StepProgress(int interval) {
    if (progressCounter++ % interval == 0) LoadProgress::Update();
}

struct Section {
    FILE* file;
    const char* fileName;
};

uint32_t ReadSquare(const Section& section, qsquare& node, const qcorner& record) {
    StepProgress(ReadProgressInterval);
    node.countsAndMarks = StaticMark;
    node.enabled = 0;
    node.height[CentreHeight] = Utility::ReadU16LE(section.file);
    node.height[EdgeHeight(East)] = Utility::ReadU16LE(section.file);
    node.height[EdgeHeight(South)] = Utility::ReadU16LE(section.file);
    TakeNorthAndWestEdges(node, record);
    // Held as an int so that a mask byte of 255 stays distinct from EOF. The test after it also
    // covers the three heights read before.
    const int mask = fgetc(section.file);
    if (Utility::ReadPastEnd(section.file) || mask == EOF) {
        throw Error("The topography of '%s' ends early.", section.fileName);
    }
    if (record.level == 0 && (mask & ChildMaskBits) != 0) {
        throw Error("The topography of '%s' has children below level 0.", section.fileName);
    }

    uint32_t code = RecordCode(node.height[CentreHeight], node.height[EdgeHeight(East)],
                               node.height[EdgeHeight(South)], static_cast<uint8_t>(mask));
    for (int i : ChildOrder) {
        if ((mask & (1 << i)) == 0) continue;
        if (node.child[i] == NoSquare) MakeChildSquare(node, record, i);
        const qcorner child = ChildCorner(record, node, i);
        code += ChildCodeTerm(ReadSquare(section, *child.square, child), record.level, i);
    }

    // The range starts from the node's own heights and corners; the children that widen it have
    // final ranges by now, as their recursion has returned.
    SetHeightRange(node, record.corner);
    for (SquareIndex index : node.child) {
        if (index == NoSquare) continue;
        const qsquare& child = *Square(index);
        node.minimum = std::min(node.minimum, child.minimum);
        node.maximum = std::max(node.maximum, child.maximum);
    }
    return code;
}

// The position of the centre of child i of the node the record describes.
void ChildCentre(const qcorner& record, int quadrant, float* x, float* z) {
    // h is half the node's side. For the root, x0 = -32768 and h = 32768, so an east child's
    // centre is at -32768 + 32768 + 16384 = 16384.
    const int h = 1 << record.level, quarter = h >> 1;
    const bool east = quadrant == NorthEastQuadrant || quadrant == SouthEastQuadrant;
    const bool south = quadrant == SouthWestQuadrant || quadrant == SouthEastQuadrant;
    *x = static_cast<float>(record.x0 + (east ? h : 0) + quarter);
    *z = static_cast<float>(record.z0 + (south ? h : 0) + quarter);
}

void Raise(uint8_t& slot, float error) { slot = std::max(slot, ErrorByte(error)); }

// An absent child's error d, seen from each ancestor's centre, raises what that ancestor's parent
// keeps for it, up to the root.
void RaiseForAbsentChild(qsquare& node, const qcorner& record, int quadrant, float d) {
    Raise(node.error[ChildError(quadrant)], d);
    float cx, cz;
    ChildCentre(record, quadrant, &cx, &cz);
    // The distance from the ancestor's centre to the absent child is added to d. For a level 1
    // node at (0, 0) without its north-east child, the child's centre is (3, 1) and the node's is
    // (2, 2), so d + 1.41 is raised into the parent's byte for that node.
    for (const qcorner* a = &record; a->parent != nullptr; a = a->parent) {
        const float half = static_cast<float>(1 << a->level);
        const float dx = cx - (static_cast<float>(a->x0) + half), dz = cz - (static_cast<float>(a->z0) + half);
        Raise(a->parent->square->error[ChildError(a->childIndex)], d + sqrtf(dx * dx + dz * dz));
    }
}

void ComputeErrors(qsquare& node, const qcorner& record, int centreError) {
    StepProgress(ErrorProgressInterval);
    const float half = static_cast<float>(1 << record.level);
    const uint16_t* c = record.corner;
    const int centre = node.height[CentreHeight];
    const int east = node.height[EdgeHeight(East)], north = node.height[EdgeHeight(North)];
    const int west = node.height[EdgeHeight(West)], south = node.height[EdgeHeight(South)];
    // An edge vertex is measured against the truncated mean of the edge's corners: corners 100 and
    // 103 with a vertex at 110 give 110 - 101 = 9 before scaling.
    const float eastError = static_cast<float>(std::abs(east - ((c[0] + c[3]) >> 1))) * VerticalErrorScale;
    const float southError = static_cast<float>(std::abs(south - ((c[2] + c[3]) >> 1))) * VerticalErrorScale;
    node.error[EastError] = ErrorByte(eastError);
    node.error[SouthError] = ErrorByte(southError);
    // An edge vertex lies half a side from the centre.
    const float bound = std::max({static_cast<float>(centreError) * VerticalErrorScale, eastError + half, southError + half});
    // A plain assignment, so it must come before the recursion below, where absent descendants
    // raise this same byte.
    if (record.parent != nullptr) record.parent->square->error[ChildError(record.childIndex)] = ErrorByte(bound);
    if (record.level == 0) return;

    const int beside[4][2] = {{east, north}, {north, west}, {west, south}, {south, east}};
    for (int i = 0; i < 4; ++i) {
        node.error[ChildError(i)] = 0;
        if (node.child[i] != NoSquare) {
            const qcorner child = ChildCorner(record, node, i);
            const int childCentre = child.square->height[CentreHeight];
            // With a centre of 200 and a corner of 100, a child centre at 170 is 20 away from the
            // diagonal's midpoint, 150.
            ComputeErrors(*child.square, child, std::abs(childCentre - ((centre + c[i]) >> 1)));
        } else {
            // An absent child has no centre height, so the mean of the quadrant's four corners
            // stands in for it: 100, 200, 180 and 160 average 160, which is 10 off the diagonal's
            // midpoint 150.
            const int bend = std::abs(((c[i] + centre + beside[i][0] + beside[i][1]) >> 2) - ((c[i] + centre) >> 1));
            RaiseForAbsentChild(node, record, i, static_cast<float>(bend) * VerticalErrorScale);
        }
    }
}

// The code is complete only when the result is true; after a failed write it may be unset or a
// partial sum.
bool WriteSquare(FILE* file, const qsquare& node, int level, uint32_t* code) {
    uint8_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        if (node.child[i] != NoSquare) mask |= static_cast<uint8_t>(1 << i);
    }
    const uint16_t centre = node.height[CentreHeight], east = node.height[EdgeHeight(East)];
    const uint16_t south = node.height[EdgeHeight(South)];
    if (!WriteSquareRecord(file, centre, east, south, mask)) return false;
    *code = RecordCode(centre, east, south, mask);
    for (int i : ChildOrder) {
        if (node.child[i] == NoSquare) continue;
        uint32_t childCode;
        if (!WriteSquare(file, *Square(node.child[i]), level - 1, &childCode)) return false;
        *code += ChildCodeTerm(childCode, level, i);
    }
    return true;
}

}  // namespace

uint32_t Load(FILE* file, const char* fileName) {
    Clear();
    qsquare& root = *NewRoot();
    const qcorner& record = GetRootCorner();
    try {
        const uint32_t code = ReadSquare({file, fileName}, root, record);
        ComputeErrors(root, record, 0);
        return code;
    } catch (...) {
        // Drops the half-built tree before the same error goes on to the caller.
        Clear();
        throw;
    }
}

// Copying the neighbour's height gives the vertex both nodes share a single value. The corner sum
// is formed as an int, so two heights of 65535 do not wrap before the shift.
void TakeNorthAndWestEdges(qsquare& node, const qcorner& record) {
    const uint16_t* c = record.corner;
    const qsquare* north = FindNeighbour(North, record);
    const qsquare* west = FindNeighbour(West, record);
    node.height[EdgeHeight(North)] =
        north != nullptr ? north->height[EdgeHeight(South)] : static_cast<uint16_t>((c[0] + c[1]) >> 1);
    node.height[EdgeHeight(West)] =
        west != nullptr ? west->height[EdgeHeight(East)] : static_cast<uint16_t>((c[1] + c[2]) >> 1);
}

uint32_t RecordCode(uint16_t centre, uint16_t east, uint16_t south, uint8_t mask) {
    return uint32_t{centre} + east + south + ((uint32_t{mask} << 4) & 0xFF0u);
}

// Levels up to 15 fit in four bits, so each quadrant has its own hex digit: level 15 in quadrant 2
// flips the bits 0xF00. The code thus depends on where a child sits although the terms are simply
// added.
uint32_t ChildCodeTerm(uint32_t childCode, int level, int quadrant) {
    return childCode ^ (static_cast<uint32_t>(level) << (4 * quadrant));
}

bool WriteSquareRecord(FILE* file, uint16_t centre, uint16_t east, uint16_t south, uint8_t mask) {
    return Utility::WriteU16LE(file, centre) == 2 && Utility::WriteU16LE(file, east) == 2 &&
           Utility::WriteU16LE(file, south) == 2 && fputc(mask, file) != EOF;
}

bool WriteTopography(FILE* file, uint32_t* code) {
    const qsquare* root = GetRoot();
    return root != nullptr && WriteSquare(file, *root, RootLevel, code);
}

}  // namespace TerrainMesh
