#pragma once
// A clump of image trees: the trees of one image model and one solid in a patch of ground, kept
// as a list of their locations and drawn in one pass with one camera-facing quad translated from
// tree to tree; collisions are tested tree by tree against the shared solid. The tree grid
// (world/Tree.h) gathers them while the objects load and finishes them after the load.
//
// A finished clump stands at the centre of its trees' bounding box; its visual and solid are
// thunks that carry only the radii the object store files it by (the clump draws and collides
// itself).

#include <memory>

#include "world/Object.h"

class GStamp;

// Up to BlockSize tree locations and the block after them.
struct TreeBlock {
    static constexpr int BlockSize = 10;
    int count = 0;
    vec3 locations[BlockSize];
    TreeBlock* next = nullptr;
};

// The clump's visual: only a bounding radius.
class ClumpVisualThunk : public GModel {
public:
    explicit ClumpVisualThunk(float boundingRadius) { radius = boundingRadius; }
};

// The clump's solid: only a bounding radius; it never reports a hit.
class ClumpSolidThunk : public SModel {
public:
    explicit ClumpSolidThunk(float boundingRadius) { radius = boundingRadius; }
    bool CheckCollision(Contact&, const CollisionQuery&, const float[2]) const override { return false; }
};

class TreeClump : public MObject {
public:
    // A clump without trees at location, of trees showing image (the visual-model table's) and
    // colliding with treeSolid (the solid-model table's; null for none), neither owned.
    TreeClump(const vec3& location, GStamp* image, SModel* treeSolid);
    ~TreeClump() override;

    const vec3& GetLocation() const override { return location; }
    void SetLocation(const vec3& newLocation) override { location = newLocation; }
    void Update(const InputSample&) override {}
    // Every tree in insertion order as the image's quad turned across the view, alpha-tested;
    // nothing when the clump has no trees or its box is outside the view.
    void Render(View& view, int clipFlags) override;
    // The query against each tree's solid in insertion order, each hit lowering the limit for
    // the trees after it (a later tree at an equal entry wins); false without solid or trees.
    bool CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]) override;

    // A tree standing at treeLocation, after the ones already in.
    void AddTree(const vec3& treeLocation);
    // After the last tree: the clump moves to the centre of its trees' box (each tree the
    // image's width across and its height up from its location) and takes new thunks with the
    // visual radius (the box's half diagonal) and, with a solid, the collision radius (the
    // farthest tree's distance plus the solid's radius).
    void Finish();

    GStamp* GetImage() const { return image; }
    SModel* GetTreeSolid() const { return treeSolid; }
    int GetTreeCount() const { return treeCount; }
    const vec3& GetHalfExtent() const { return halfExtent; }
    const TreeBlock* GetFirstBlock() const { return firstBlock; }

private:
    template <class Visit>
    void ForEachTree(Visit visit) const;

    vec3 location;
    TreeBlock* firstBlock = nullptr;  // owned, with the blocks after it
    TreeBlock* lastBlock = nullptr;
    vec3 halfExtent = ZeroVector;
    int treeCount = 0;
    GStamp* image;
    SModel* treeSolid;
    float width, height;  // of the image, world units
    std::unique_ptr<ClumpVisualThunk> visualThunk;
    std::unique_ptr<ClumpSolidThunk> solidThunk;
};
