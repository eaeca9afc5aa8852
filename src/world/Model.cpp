/*
 * Keeps the loaded mountain: its visual and solid models, its objects and the textures they share.
 * Loading fills the model tables and hands each object record to the loader of its type. Static
 * objects go into a quadtree over x and z whose nodes also carry a y range; moving objects go into
 * one list per player. RenderObjects and CheckCollision descend the tree and drop whole branches
 * by their boxes, while UpdateObjects walks just the players' lists. Open must run before object
 * loaders are added, and Clear deletes the mountain but keeps the loaders.
 */
#include "world/Model.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/OGLTexture.h"
#include "core/Utility.h"
#include "core/View.h"
#include "formats/Assert.h"
#include "game/MountainLoad.h"
#include "terrain/Weather.h"
#include "world/Collision.h"

namespace Model {
namespace {

constexpr int PlayerLists = 4;
constexpr int DeepestLevel = 11;
// Level 11 halves the side eleven times, and 2 to the power of 11 is 2048.
constexpr int CellsPerSide = 2048;       // of the level-11 grid
constexpr float CellsPerUnit = 0.03125f;  // 32 units per level-11 cell
// The empty range is upside down, so the first object's minimum and maximum replace both ends.
constexpr float EmptyMinimumY = 1000000.0f;
constexpr float EmptyMaximumY = -1000000.0f;
constexpr size_t TextureNameLength = 999;
constexpr int NameShownInErrors = 100;  // of a name too long, so the message keeps its end
// The smallest entries a section can hold: three line feeds; two and a type byte; a type id.
constexpr long SmallestGModelEntry = 3;
constexpr long SmallestSModelEntry = 3;
constexpr long SmallestObjectRecord = 4;

// A square of the tree. Its place in x and z is not stored: whoever descends works it out with
// ChildCorner. Child index bit 0 is the upper half in x, bit 1 the upper half in z. The y range
// covers the node's own objects and those of the nodes below.
struct Node {
    Node* parent = nullptr;
    int level = 0;
    Node* child[4] = {};
    MObject* objects = nullptr;
    float minimumY = EmptyMinimumY;
    float maximumY = EmptyMaximumY;
};

struct GModelLoaderEntry {
    std::string extension;
    GModelLoader loader;
};
struct SModelLoaderEntry {
    uint8_t type;
    SModelLoader loader;
};
struct CachedTexture {
    std::unique_ptr<Render::Texture> texture;
    std::string name;
};

// Both model loader lists outlast Open and Clear; the object loaders are emptied by Open.
std::vector<GModelLoaderEntry> gmodelLoaders;
std::vector<SModelLoaderEntry> smodelLoaders;  // newest last
ObjectLoader objectLoaders[ObjectType::Limit];

std::vector<std::unique_ptr<GModel>> gmodels;  // slot 0 stays null
std::vector<std::unique_ptr<SModel>> smodels;
Node root;  // its own list holds the large objects
// Each list owns its objects, as the tree's lists do.
MObject* dynamicObjects[PlayerLists];
std::vector<CachedTexture> textures;
// The sum over the cached textures: GetTexture adds to it and Clear subtracts.
int texelCount = 0;
int triangleCount = 0;
int lastViewCounter = -1;

// --- Lists -------------------------------------------------------------------------------------

void LinkAtHead(MObject*& head, MObject* object) {
    // The object must not be in a list already, as its links are overwritten. The newest object
    // comes first.
    object->prev = nullptr;
    object->next = head;
    if (head != nullptr) head->prev = object;
    head = object;
}

// Deletes a list's objects. The frame's camera object, when it is one of them, is forgotten, so no
// frame renders from a deleted object.
void DeleteObjects(MObject*& head) {
    while (head != nullptr) {
        MObject* object = head;
        // Taken before the delete, since the link lies in the object itself.
        head = object->next;
        MOriented* oriented = dynamic_cast<MOriented*>(object);
        if (oriented != nullptr && oriented == GameLoop::GetCameraObject()) GameLoop::SetCameraObject(nullptr);
        delete object;
    }
}

// Deletes everything below the node and its objects, but not the node itself, so it also works on
// the static root. The recursion goes no deeper than the tree's 11 levels.
void DeleteNode(Node* node) {
    for (Node*& child : node->child) {
        if (child == nullptr) continue;
        DeleteNode(child);
        delete child;
        child = nullptr;
    }
    DeleteObjects(node->objects);
}

// --- Reading the sections ----------------------------------------------------------------------

// A table or record count: at most limit, and no more entries of the smallest size than the
// rest of the file holds.
uint32_t ReadCount(FILE* file, const char* fileName, const char* what, long smallestEntry, uint32_t limit) {
    // The count is checked before a caller reserves memory or loops by it.
    uint32_t count = Utility::ReadU32LE(file);
    if (Utility::ReadPastEnd(file)) throw Error("'%s' ends before its %s.", fileName, what);
    if (count > limit) throw Error("'%s' holds %u %s, more than the %u the game takes.", fileName, count, what, limit);
    // Dividing avoids an overflowing product: with 10 bytes left and entries of 3 bytes, at most 3
    // can follow.
    if (count > Utility::BytesLeft(file) / smallestEntry)
        throw Error("'%s' holds %u %s, more than the rest of the file can.", fileName, count, what);
    return count;
}

// Empties a model table for the count of models the section then holds, with slot 0 for none.
template <class Table>
uint32_t StartTable(Table& table, FILE* file, const char* fileName, const char* what, long smallestEntry) {
    // Deletes the models of an earlier load, so no object may still use them.
    table.clear();
    uint32_t count = ReadCount(file, fileName, what, smallestEntry, MaxModels);
    table.reserve(count + 1);
    // The empty first slot makes the file's first model number 1: a count of 3 gives a table of 4.
    table.emplace_back();
    return count;
}

void CheckNotCut(FILE* file, const char* fileName, const char* what) {
    if (Utility::ReadPastEnd(file)) throw Error("'%s' ends inside its %s.", fileName, what);
}

// Moves past a line whose text has no use here.
void SkipLine(FILE* file) {
    char ignored[NameLineSize];
    Utility::ReadTextLine(file, ignored, sizeof ignored);
}


// --- The quadtree ----------------------------------------------------------------------------

// The level-11 cell of a world coordinate, clamped while a float so that a location off the
// terrain (or not a number) still names a cell of the grid.
int CellCoordinate(float world) {
    // A location 70 units inside the low edge gives 70 x 0.03125 = 2.1875, so cell 2.
    float cell = (world + WorldHalfSize) * CellsPerUnit;
    // Written as a negation because a comparison with NaN is false: NaN ends in cell 0 together
    // with everything below the edge.
    if (!(cell >= 0.0f)) return 0;
    // Must precede the cast, as converting a float too large for an int is undefined.
    if (cell >= static_cast<float>(CellsPerSide - 1)) return CellsPerSide - 1;
    return static_cast<int>(cell);
}

// The larger of the two model radii, so one sphere covers drawing and collision; 0 for an object
// with neither.
float ObjectRadius(const MObject& object) {
    float visual = object.visual != nullptr ? object.visual->radius : 0.0f;
    float solid = object.solid != nullptr ? object.solid->radius : 0.0f;
    return std::max(visual, solid);
}

// Walks from the root along the bits of the cell's coordinates, highest first, and makes the nodes
// it lacks. Level 2, x 2, z 1: the high bits are x 1 and z 0, so child 1; the low bits are x 0 and
// z 1, so child 2. Level 0 returns the root.
Node* FindOrMakeNode(const Cell& cell) {
    Node* node = &root;
    for (int level = 1; level <= cell.level; ++level) {
        int bit = cell.level - level;
        int index = 2 * ((cell.z >> bit) & 1) + ((cell.x >> bit) & 1);
        if (node->child[index] == nullptr) {
            node->child[index] = new Node;
            node->child[index]->parent = node;
            node->child[index]->level = level;
        }
        node = node->child[index];
    }
    return node;
}

// Widens the node's y range to lo..hi and its parents' to cover it, up to the first that does.
void WidenRange(Node* node, float lo, float hi) {
    node->minimumY = std::min(node->minimumY, lo);
    node->maximumY = std::max(node->maximumY, hi);
    for (Node* parent = node->parent; parent != nullptr; node = parent, parent = parent->parent) {
        // Each parent already covers its children, so once one parent needs no change, neither do
        // those above it.
        if (parent->minimumY <= node->minimumY && parent->maximumY >= node->maximumY) break;
        parent->minimumY = std::min(parent->minimumY, node->minimumY);
        parent->maximumY = std::max(parent->maximumY, node->maximumY);
    }
}

// The corner of child index of a node with that corner and side.
void ChildCorner(int index, float x, float z, float side, float* childX, float* childZ) {
    *childX = x + static_cast<float>(index & 1) * side * 0.5f;
    *childZ = z + static_cast<float>(index >> 1) * side * 0.5f;
}

// --- Drawing -----------------------------------------------------------------------------------

float DistanceSquared(const vec3& a, const vec3& b) { return vec3::MagnitudeSquared(a - b); }

void DrawAll(MObject* objects, View& view, int flags) {
    for (MObject* object = objects; object != nullptr; object = object->next) object->Render(view, flags);
}

// Compares squares to spare a root per object. The distance is to the object's location, whatever
// its radius.
void DrawNear(MObject* objects, View& view, int flags) {
    const float limit = DrawDistance * DrawDistance;
    for (MObject* object = objects; object != nullptr; object = object->next)
        if (DistanceSquared(object->GetLocation(), view.cameraPosition) < limit) object->Render(view, flags);
}

enum class Reach { None, Some, All };

// How much of a box, by its centre and half diagonal, lies within the draw distance.
Reach DistanceReach(const View& view, const vec3& centre, float halfDiagonal) {
    // Treats the box as the sphere around it, so All and None are certain, while Some may include
    // a box that is wholly in or out.
    float d = vec3::Magnitude(view.cameraPosition - centre);
    if (d + halfDiagonal < DrawDistance) return Reach::All;
    if (d - halfDiagonal > DrawDistance) return Reach::None;
    return Reach::Some;
}

// Draws a node and those below it, given its corner and side. Both tests stop once they are
// settled: a node fully inside the view passes InsideAll down, and one fully within the draw
// distance passes allNear down.
void DrawNode(const Node& node, View& view, int flags, bool allNear, float x, float z, float side) {
    if (flags != View::InsideAll) {
        // The narrowed flags replace the parent's, so the children start from what this box has
        // settled.
        flags = View::ClassifyBox({x, node.minimumY, z}, {x + side, node.maximumY, z + side}, view, flags);
        if (flags == View::Outside) return;
    }
    if (!allNear) {
        float halfHeight = (node.maximumY - node.minimumY) * 0.5f;
        vec3 centre = {x + side * 0.5f, node.minimumY + halfHeight, z + side * 0.5f};
        // The horizontal half diagonal squared is 2 x (side / 2) squared, or side squared / 2. A
        // flat node of side 64 gives the root of 2048, about 45.3.
        Reach reach = DistanceReach(view, centre, sqrtf(side * side * 0.5f + halfHeight * halfHeight));
        if (reach == Reach::None) return;
        // The node's own objects are drawn here or in the allNear branch below, never in both:
        // Some leaves allNear false.
        if (reach == Reach::Some) DrawNear(node.objects, view, flags);
        allNear = reach == Reach::All;
    }
    if (allNear) DrawAll(node.objects, view, flags);
    for (int i = 0; i < 4; ++i) {
        if (node.child[i] == nullptr) continue;
        float childX, childZ;
        ChildCorner(i, x, z, side, &childX, &childZ);
        DrawNode(*node.child[i], view, flags, allNear, childX, childZ, side * 0.5f);
    }
}

void DrawStaticObjects(View& view, int flags) {
    float halfHeight = (root.maximumY - root.minimumY) * 0.5f;
    vec3 centre = {0.0f, root.minimumY + halfHeight, 0.0f};
    // The same formula as in DrawNode with a side of 2 x WorldHalfSize, which makes side squared /
    // 2 equal to 2 x WorldHalfSize squared.
    Reach reach = DistanceReach(view, centre, sqrtf(2.0f * WorldHalfSize * WorldHalfSize + halfHeight * halfHeight));
    if (reach == Reach::None) return;
    if (reach == Reach::All) DrawAll(root.objects, view, flags);
    else DrawNear(root.objects, view, flags);
    for (int i = 0; i < 4; ++i) {
        if (root.child[i] == nullptr) continue;
        float x, z;
        ChildCorner(i, -WorldHalfSize, -WorldHalfSize, 2.0f * WorldHalfSize, &x, &z);
        // The children start without allNear and measure their own, smaller boxes.
        DrawNode(*root.child[i], view, flags, false, x, z, WorldHalfSize);
    }
}

void DrawMovingObjects(View& view, const View::Plane planes[View::PlaneCount]) {
    for (int player = 0; player < GetPlayerCount(); ++player) {
        for (MObject* object = dynamicObjects[player]; object != nullptr; object = object->next) {
            // The sphere test below takes its radius from the visual, so an object without one has
            // to be skipped first.
            if (object->visual == nullptr) continue;
            // Moving objects are tested one by one against the view and have no distance limit.
            int flags = View::ClassifySphere(object->GetLocation(), planes, 0, object->visual->radius);
            if (flags != View::Outside) object->Render(view, flags);
        }
    }
}

// --- Collision search --------------------------------------------------------------------------

// One search: the query with its running limit, lowered by every hit, and the nearest hit.
struct Search {
    CollisionQuery query;
    // The query cylinder: size[0] is its height and size[1] its radius.
    const float* size;
    Contact* out;
    bool hit;
};

void TestObjects(Search& search, MObject* objects) {
    for (MObject* object = objects; object != nullptr; object = object->next) {
        // A contact of its own for each test, so a miss cannot disturb the nearest hit found so
        // far.
        Contact contact;
        if (!object->CheckCollision(contact, search.query, search.size)) continue;
        *search.out = contact;
        // Later objects and node boxes are tested with this shorter limit, so the last hit stored
        // is the one to keep.
        search.query.tLimit = contact.tEnter;
        search.hit = true;
    }
}

// The box from (x, lo, z) to (x + side, hi, z + side) grown by the query cylinder.
bool TouchesGrownBox(const Search& search, float x, float z, float side, float lo, float hi) {
    // Growing the box lets the cylinder be tested as its centre point. A cylinder 2 high with
    // radius 0.5 grows the box by 0.5 on each side in x and z and by 1 above and below.
    float radius = search.size[1], halfHeight = search.size[0] * 0.5f;
    const vec3 box[2] = {{x - radius, lo - halfHeight, z - radius}, {x + side + radius, hi + halfHeight, z + side + radius}};
    Contact ignored;
    return Collision::IntersectBox(ignored, search.query, box);
}

// Tests a node's objects before its children, so a hit here already shortens the search below.
void VisitNode(Search& search, const Node& node, float x, float z, float side) {
    if (!TouchesGrownBox(search, x, z, side, node.minimumY, node.maximumY)) return;
    TestObjects(search, node.objects);
    for (int i = 0; i < 4; ++i) {
        if (node.child[i] == nullptr) continue;
        float childX, childZ;
        ChildCorner(i, x, z, side, &childX, &childZ);
        VisitNode(search, *node.child[i], childX, childZ, side * 0.5f);
    }
}

}  // namespace

// --- Open, Clear, Close --------------------------------------------------------------------------

void Open() {
    // AddObjectLoader refuses a type that has a loader, so without this a second round of
    // registration would throw.
    std::fill(std::begin(objectLoaders), std::end(objectLoaders), nullptr);
    Weather::SetTriangleCounter(AddTriangles);  // the snow's flakes count as model triangles
}

void Clear() {
    // Objects go before the models they point to, and the models before the textures their parts
    // point to.
    DeleteObjects(root.objects);
    DeleteNode(&root);
    // The root is never deleted, so its range has to be emptied by hand; otherwise the next
    // mountain would keep this one's heights.
    root.minimumY = EmptyMinimumY;
    root.maximumY = EmptyMaximumY;
    for (MObject*& head : dynamicObjects) DeleteObjects(head);
    gmodels.clear();
    smodels.clear();
    // The counts are asked of the textures, so this has to come before they are deleted.
    for (const CachedTexture& cached : textures) texelCount -= cached.texture->GetTexelCount();
    textures.clear();
}

void Close() { Clear(); }

// --- Loader registries ---------------------------------------------------------------------------

void AddGModelLoader(const char* extension, GModelLoader loader) {
    // A second loader for an extension replaces the first.
    for (GModelLoaderEntry& entry : gmodelLoaders) {
        if (entry.extension == extension) {
            entry.loader = loader;
            return;
        }
    }
    gmodelLoaders.push_back({extension, loader});
}

// Nothing is replaced here: LoadSModels searches from the newest entry back, so a later loader for
// a type wins.
void AddSModelLoader(uint8_t type, SModelLoader loader) { smodelLoaders.push_back({type, loader}); }

void AddObjectLoader(ObjectTypeId type, ObjectLoader loader) {
    // The id indexes the array, so the bound is tested before the slot is looked at.
    if (type >= ObjectType::Limit) throw Error("Model::AddObjectLoader(): type id %u is illegal.", type);
    if (objectLoaders[type] != nullptr)
        throw Error("Model::AddObjectLoader(): type id %u already has a loader defined.", type);
    objectLoaders[type] = loader;
}

// --- The sections --------------------------------------------------------------------------------

Utility::FilePtr OpenModelFile(const char* fileName) {
    // The caller gets an open file or an exception, never null, and the file closes with the
    // pointer.
    Utility::FilePtr file(Utility::OpenFile(fileName, "rb"));
    if (file == nullptr) throw Error("Can't open file '%s' for input.", fileName);
    return file;
}

void ReadNameLine(FILE* file, const char* fileName, const char* what, char* name, size_t size) {
    // A name may have size - 1 characters, which leaves room for the terminator.
    if (!Utility::ReadTextLine(file, name, size)) {
        throw Error("%s '%.*s...' in '%s' is longer than %d characters.", what, NameShownInErrors, name, fileName,
                    static_cast<int>(size - 1));
    }
    if (!Utility::IsPlainName(name)) throw Error("%s '%s' in '%s' is not a plain file name.", what, name, fileName);
}

GModel* LoadGModel(const char* fileName) {
    // The comparison is exact. LoadGModels lowers names first, so an extension registered in
    // capitals would not match there.
    const char* extension = Utility::GetExtension(fileName);
    for (const GModelLoaderEntry& entry : gmodelLoaders)
        if (entry.extension == extension) return entry.loader(fileName);
    throw Error("No loader for GModel of type '%s'.", extension);
}

void LoadGModels(FILE* file, const char* fileName) {
    uint32_t count = StartTable(gmodels, file, fileName, "visual models", SmallestGModelEntry);
    for (uint32_t i = 0; i < count; ++i) {
        char name[NameLineSize];
        // An entry is three lines, of which the middle one is the name.
        SkipLine(file);
        ReadNameLine(file, fileName, "Model name", name, sizeof name);
        Utility::ToLower(name);
        SkipLine(file);
        // Comes before the load, so that no file is opened under a name cut off by the end of this
        // one.
        CheckNotCut(file, fileName, "visual models");
        gmodels.emplace_back(LoadGModel(name));
    }
}

void LoadSModels(FILE* file, const char* fileName) {
    uint32_t count = StartTable(smodels, file, fileName, "solid models", SmallestSModelEntry);
    for (uint32_t i = 0; i < count; ++i) {
        Game::UpdateLoadingScreen(false);
        SkipLine(file);
        SkipLine(file);
        // Kept as an int so that fgetc's end-of-file value stays apart from the types 0 to 255;
        // the check that follows reports it.
        int type = fgetc(file);
        CheckNotCut(file, fileName, "solid models");
        auto entry = std::find_if(smodelLoaders.rbegin(), smodelLoaders.rend(),
                                  [type](const SModelLoaderEntry& e) { return e.type == type; });
        if (entry == smodelLoaders.rend()) throw Error("No loader for SModel of type %d.", type);
        // The loader reads on in the same file and must stop exactly where the next entry begins.
        smodels.emplace_back(entry->loader(file));
        CheckNotCut(file, fileName, "solid models");
    }
}

void Load(FILE* file, const char* fileName) {
    uint32_t count = ReadCount(file, fileName, "object records", SmallestObjectRecord, MaxObjectRecords);
    for (uint32_t i = 0; i < count; ++i) {
        Game::UpdateLoadingScreen(false);
        ObjectTypeId type = Utility::ReadU32LE(file);
        CheckNotCut(file, fileName, "object records");
        if (type >= ObjectType::Limit) throw Error("Model::Load(): Can't load illegal type id %u.", type);
        // Tested before the call, as the slot of a type without a loader holds a null pointer.
        if (objectLoaders[type] == nullptr) throw Error("Model::Load(): type id %u lacks a loader function.", type);
        // The loader takes the rest of its record from the file; the next pass expects a type id
        // right after it.
        objectLoaders[type](file, fileName);
        CheckNotCut(file, fileName, "object records");
    }
}

// Writes what LoadGModels reads. names holds the models from slot 1 on, without the empty slot 0.
// A false return may leave part of the section written.
bool WriteGModels(FILE* file, const std::vector<std::string>& names) {
    if (Utility::WriteU32LE(file, static_cast<uint32_t>(names.size())) != 4) return false;
    for (const std::string& name : names) {
        // The reader's rules for a name, plus no embedded null, at which c_str() would cut it.
        bool readable = name.size() < NameLineSize && name.find('\0') == std::string::npos && Utility::IsPlainName(name.c_str());
        if (!readable || !Utility::WriteTextLine(file, "") || !Utility::WriteTextLine(file, name.c_str()) ||
            !Utility::WriteTextLine(file, "")) {
            return false;
        }
    }
    return true;
}

bool WriteSModelCount(FILE* file, uint32_t count) { return Utility::WriteU32LE(file, count) == 4; }

// The two lines LoadSModels skips and the type byte; the caller writes the model's data straight
// after.
bool WriteSModelHeader(FILE* file, uint8_t type) {
    return Utility::WriteTextLine(file, "") && Utility::WriteTextLine(file, "") && fputc(type, file) != EOF;
}

bool WriteObjectCount(FILE* file, uint32_t count) { return Utility::WriteU32LE(file, count) == 4; }

bool WriteObjectType(FILE* file, ObjectTypeId type) { return Utility::WriteU32LE(file, type) == 4; }

// Null for index 0, whose slot is empty, and for an index that is negative or past the end.
GModel* GetGModel(int index) {
    return index >= 0 && static_cast<size_t>(index) < gmodels.size() ? gmodels[static_cast<size_t>(index)].get() : nullptr;
}

SModel* GetSModel(int index) {
    return index >= 0 && static_cast<size_t>(index) < smodels.size() ? smodels[static_cast<size_t>(index)].get() : nullptr;
}

// --- The store -----------------------------------------------------------------------------------

Cell GetStaticCell(const vec3& location, float radius) {
    // The object's square in x and z, twice its radius wide, as the deepest cells of its low and
    // high edges.
    int x0 = CellCoordinate(location.x - radius), x1 = CellCoordinate(location.x + radius);
    int z0 = CellCoordinate(location.z - radius), z1 = CellCoordinate(location.z + radius);
    // Each shift goes up one level by halving the cell numbers, until both edges share a cell. For
    // x cells 5 and 6 and z cell 4 throughout, shifts 0 and 1 still separate 5 and 6; shift 2
    // gives x 1 and z 1 at level 9.
    for (int shift = 0; shift < DeepestLevel; ++shift) {
        if ((x0 >> shift) == (x1 >> shift) && (z0 >> shift) == (z1 >> shift))
            return {DeepestLevel - shift, x0 >> shift, z0 >> shift};
    }
    // Even a small object comes here when it lies across the middle of the grid, since cells 1023
    // and 1024 differ up to shift 10.
    return {0, 0, 0};
}

// Takes over the object. Its location and models must be set beforehand: the node and the y range
// are worked out once, here, and do not follow later changes.
void AddStaticObject(MObject* object) {
    float radius = ObjectRadius(*object);
    const vec3& location = object->GetLocation();
    Node* node = FindOrMakeNode(GetStaticCell(location, radius));
    LinkAtHead(node->objects, object);
    WidenRange(node, location.y - radius, location.y + radius);
}

void AddDynamicObject(MObject* object) { AddDynamicObjectForPlayer(GetCurrentPlayer(), object); }

void AddDynamicObjectForPlayer(int player, MObject* object) {
    // The player number indexes the array of lists.
    KESTRUNE_ASSERT(player >= 0 && player < PlayerLists, "players are 0..3");
    LinkAtHead(dynamicObjects[player], object);
}

void UpdateObjects(const InputSample& sample) {
    for (int player = 0; player < GetPlayerCount(); ++player) {
        // Set before the player's objects run, so that an object added by AddDynamicObject
        // meanwhile joins that player's list. The last player stays current afterwards.
        SetCurrentPlayer(player);
        // The next link is read after Update, so an object must not delete itself there. One it
        // adds to its own player's list goes in at the head and waits for the next pass.
        for (MObject* object = dynamicObjects[player]; object != nullptr; object = object->next) object->Update(sample);
    }
}

void RenderObjects(View& view) {
    // Calls with the same view counter add to one triangle count; a new counter starts again from
    // 0.
    if (view.viewCounter != lastViewCounter) {
        lastViewCounter = view.viewCounter;
        triangleCount = 0;
    }
    View::Plane planes[View::PlaneCount];
    // Copied because the transformation works in place and the view's own planes are still needed.
    // Transforming them once serves all the moving objects.
    std::copy(std::begin(view.planes), std::end(view.planes), planes);
    View::TransformPlanes(planes, view.worldToCamera);
    int flags = View::ClassifyBox({-WorldHalfSize, root.minimumY, -WorldHalfSize},
                                  {WorldHalfSize, root.maximumY, WorldHalfSize}, view, 0);
    if (flags != View::Outside) DrawStaticObjects(view, flags);
    // Outside the condition, because the root's box says nothing about objects that are not in the
    // tree.
    DrawMovingObjects(view, planes);
}

// Searches the static objects alone. The query is copied, so the caller's limit stays as it was,
// and out is written only on a hit.
bool CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]) {
    Search search = {query, size, &out, false};
    if (!TouchesGrownBox(search, -WorldHalfSize, -WorldHalfSize, 2.0f * WorldHalfSize, root.minimumY, root.maximumY))
        return false;
    // The root's own objects come first, so a hit on a large one shortens the search through the
    // tree.
    TestObjects(search, root.objects);
    for (int i = 0; i < 4; ++i) {
        if (root.child[i] == nullptr) continue;
        float x, z;
        ChildCorner(i, -WorldHalfSize, -WorldHalfSize, 2.0f * WorldHalfSize, &x, &z);
        VisitNode(search, *root.child[i], x, z, WorldHalfSize);
    }
    return search.hit;
}

// --- Textures and counters -----------------------------------------------------------------------

Render::Texture* GetTexture(const char* name, bool alpha, bool mip, bool tile) {
    char key[TextureNameLength + 1];
    // A name longer than 999 characters is cut, and lower case makes names that differ only in
    // case share one texture.
    snprintf(key, sizeof key, "%s", name);
    Utility::ToLower(key);
    for (const CachedTexture& cached : textures)
        if (cached.name == key) return cached.texture.get();
    // Held here until it is cached, so a throw on the way frees it.
    std::unique_ptr<Render::Texture> texture(Render::NewTexture(key, alpha, mip, tile, false));
    texelCount += texture->GetTexelCount();
    textures.push_back({std::move(texture), key});
    // The pointer stays good while the list grows, since the list moves the owning pointers and
    // not the textures. It ends with Clear.
    return textures.back().texture.get();
}

int GetTexelCount() { return texelCount; }
void AddTriangles(int count) { triangleCount += count; }
int GetTriangleCount() { return triangleCount; }

}  // namespace Model
