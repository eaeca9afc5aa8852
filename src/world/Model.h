#pragma once
// Everything of the world that is not terrain: the mountain's visual-model and solid-model tables,
// the registries of the loaders that build models and objects, the object store (static objects
// in a quadtree over the terrain, moving objects in a list per player) and the cache of the
// textures models use. It updates the moving objects every tick, draws the objects near the
// camera in every depth pass and finds the first object a moving cylinder touches.
//
// The store owns every object linked into it and the tables own their models, until Clear.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/ByteOrder.h"
#include "world/Object.h"

struct InputSample;
struct View;

namespace Render {
class Texture;
}

namespace Model {

using GModelLoader = GModel* (*)(const char* fileName);
using SModelLoader = SModel* (*)(FILE* file);
// Reads the rest of an object record (fileName names the file in messages) and stores what it builds.
using ObjectLoader = void (*)(FILE* file, const char* fileName);

constexpr size_t NameLineSize = 80;  // a model name line of the table: 79 characters and the terminator
constexpr uint32_t MaxModels = 65536;        // of each table
constexpr uint32_t MaxObjectRecords = 1u << 22;
constexpr float DrawDistance = 550.0f;  // static objects farther from the camera are not drawn
constexpr float WorldHalfSize = 32768.0f;

// Open empties the object-loader table (the init functions fill it) and lets the weather's snow
// count its flakes here; Clear unloads the mountain: objects, tables and cached textures (the
// loader registries stay); Close clears.
void Open();
void Clear();
void Close();

// Visual-model loaders by file extension (a second one for an extension replaces the first).
void AddGModelLoader(const char* extension, GModelLoader loader);
// Solid-model loaders by type byte (the one added last wins).
void AddSModelLoader(uint8_t type, SModelLoader loader);
// Object loaders by type id; throws for an id of 20 or more and for a second loader of an id.
void AddObjectLoader(ObjectTypeId type, ObjectLoader loader);

// A new visual model from the loader of the name's extension (the text after the last "."). The
// name is used as given (code names figure parts "figure/..."). Throws when no loader is there;
// the loader's errors pass.
GModel* LoadGModel(const char* fileName);

// Opens a model file (through Utility::OpenFile, "rb"); throws "Can't open file '<name>' for
// input." when it cannot.
Utility::FilePtr OpenModelFile(const char* fileName);
// Reads a line naming a file beside the one being read (fileName, for messages) into name, size
// bytes with the terminator. Throws Error, "<what> '...' in '<fileName>'", when the line is
// longer or the name not a plain one (Utility::IsPlainName).
void ReadNameLine(FILE* file, const char* fileName, const char* what, char* name, size_t size);

// The mountain file's models section (the visual-model table, then the solid-model table) and
// objects section, read from file in that order; fileName names the file in messages. Throw
// Error for a bad or cut-short section, a model name that is too long or leads outside its
// directory, a type without loader; the loaders' errors pass.
void LoadGModels(FILE* file, const char* fileName);
void LoadSModels(FILE* file, const char* fileName);
void Load(FILE* file, const char* fileName);

// Writers of the same sections. WriteGModels refuses (false) a name the reader would refuse.
// A solid-model table is its count, then per entry WriteSModelHeader and the solid's payload
// (SBox::Write and SCylinder::Write write both); the objects section its count, then per record
// WriteObjectType and the record's fields (most open with MObject::WritePlacement).
bool WriteGModels(FILE* file, const std::vector<std::string>& names);
bool WriteSModelCount(FILE* file, uint32_t count);
bool WriteSModelHeader(FILE* file, uint8_t type);
bool WriteObjectCount(FILE* file, uint32_t count);
bool WriteObjectType(FILE* file, ObjectTypeId type);

// Table slots 1..n in file order; null for slot 0, a negative index or one past the table.
GModel* GetGModel(int index);
SModel* GetSModel(int index);

// Takes the object into the quadtree, in the deepest node whose cell holds its extent (the
// larger of its models' radii about its location); one that fits no quadrant is a large object.
void AddStaticObject(MObject* object);
// Takes the object into the current player's list of moving objects.
void AddDynamicObject(MObject* object);
// Takes the object into player's list (0..3), whoever is current: cameras and flights that must
// update with any player count join player 0's.
void AddDynamicObjectForPlayer(int player, MObject* object);

// Each player's moving objects, Update on the sample, with that player current.
void UpdateObjects(const InputSample& sample);
// Draws the static objects within DrawDistance of the camera and in the view, and every player's
// moving objects in the view. Once per depth pass; the triangle count restarts with each view.
void RenderObjects(View& view);
// The nearest object (a later one at an equal tEnter wins) the query cylinder of size {full
// height, radius} touches, in world coordinates; false when none does.
bool CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]);

// The texture of that PSD file, loaded once per lower-cased name and kept until Clear. Throws
// Render::NewTextureError when the file cannot be read, so a missing model texture fails the
// mountain load with the texture's name.
Render::Texture* GetTexture(const char* name, bool alpha, bool mip, bool tile);
// Texels of all cached textures.
int GetTexelCount();
// Model renderers count what they draw; the frame statistics read it.
void AddTriangles(int count);
int GetTriangleCount();

// A quadtree node: its level (11, cells of 32 units, up to 1, the quadrants; 0 is the root,
// which holds the large objects) and cell coordinates at that level.
struct Cell {
    int level;
    int x, z;
};
// The node AddStaticObject files an object of that radius at that location in.
Cell GetStaticCell(const vec3& location, float radius);

}  // namespace Model
