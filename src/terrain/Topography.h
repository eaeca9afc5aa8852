#pragma once
// The topography section of the mountain file: the terrain's heights as a preorder stream of
// node records from the root (level 15 at (-32768, -32768), corner heights 0), each
//   centre, east edge and south edge height (unsigned 16-bit little-endian), a child mask byte
//   (bit i: child i follows; bits 4-7 only enter the check code),
// followed by the records of its children in the order 1, 0, 2, 3. A node's north and west edges
// are not stored: they come from its north and west neighbours of its level, which that order
// reads first, or are interpolated from its corners where there is none. The reader and its
// writer live here together.

#include <cstdint>
#include <cstdio>

#include "terrain/TerrainMesh.h"

namespace TerrainMesh {

// Reads the section at the file's position into a new tree of static nodes with their errors
// (replacing any mesh held before) and gives its 32-bit check code, whose low 16 bits the game
// shows. Keeps the loading screen moving every 8192 nodes read and 4096 nodes whose errors are
// computed. A section that ends early or announces children under a level-0 node throws Error
// naming fileName, and so does a full heap; the mesh is empty then.
uint32_t Load(FILE* file, const char* fileName);

// The reader's rule for a node's north and west edge heights: the south and east edge heights of
// its north and west neighbours of its level where they exist, else the truncated average of the
// edge's two corners.
void TakeNorthAndWestEdges(qsquare& node, const qcorner& record);

// The check code of one node record before its children's terms are added, and the term a child
// of a node of that level in quadrant i adds to it.
uint32_t RecordCode(uint16_t centre, uint16_t east, uint16_t south, uint8_t mask);
uint32_t ChildCodeTerm(uint32_t childCode, int level, int quadrant);

// Writes one node record; false when a write failed.
bool WriteSquareRecord(FILE* file, uint16_t centre, uint16_t east, uint16_t south, uint8_t mask);
// Writes the tree under the current root as a topography section, every child present included,
// and gives its check code in *code. False when there is no mesh or a write failed.
bool WriteTopography(FILE* file, uint32_t* code);

}  // namespace TerrainMesh
