/*
 * Keeps tree locations in a linked list of blocks and draws and collides them as one object.
 * AddTree fills the list; Finish has to follow the last tree, because it derives the box that
 * Render culls with and the radii that the thunks carry. Render and CheckCollision then walk the
 * list through ForEachTree, applying one shared quad or solid at each location.
 */
#include "world/TreeClump.h"

#include <GL/gl.h>

#include <algorithm>

#include "core/RenderState.h"
#include "core/View.h"
#include "formats/Assert.h"
#include "world/ImageModel.h"
#include "world/Model.h"

namespace {

// The box starts inside out, so the first tree replaces both corners; this holds only while
// coordinates stay within a million units.
constexpr float EmptyBoxStart = 1000000.0f;

vec3 Lesser(const vec3& a, const vec3& b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
vec3 Greater(const vec3& a, const vec3& b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

}  // namespace

TreeClump::TreeClump(const vec3& location, GStamp* image, SModel* treeSolid)
    : location(location), image(image), treeSolid(treeSolid) {
    KESTRUNE_ASSERT(image != nullptr, "a tree clump needs the image model its trees show");
    width = image->GetWidth();
    height = image->GetHeight();
}

// Block by block, so a clump of very many trees frees them without deep recursion.
TreeClump::~TreeClump() {
    while (firstBlock != nullptr) {
        TreeBlock* next = firstBlock->next;
        delete firstBlock;
        firstBlock = next;
    }
}

template <class Visit>
void TreeClump::ForEachTree(Visit visit) const {
    for (const TreeBlock* block = firstBlock; block != nullptr; block = block->next)
        for (int i = 0; i < block->count; ++i) visit(block->locations[i]);
}

void TreeClump::AddTree(const vec3& treeLocation) {
    // Only the last block can have room: the eleventh tree opens a second block, which keeps the
    // walk in insertion order.
    if (lastBlock == nullptr) {
        firstBlock = lastBlock = new TreeBlock;
    } else if (lastBlock->count == TreeBlock::BlockSize) {
        lastBlock->next = new TreeBlock;
        lastBlock = lastBlock->next;
    }
    lastBlock->locations[lastBlock->count++] = treeLocation;
    ++treeCount;
}

void TreeClump::Finish() {
    if (treeCount > 0) {
        vec3 low = {EmptyBoxStart, EmptyBoxStart, EmptyBoxStart};
        vec3 high = -low;
        // The quad turns with the view, so half its width is allowed along both x and z. Trees at
        // x 0 and 10 (y and z 0), 4 wide and 6 high, give low (-2, 0, -2) and high (12, 6, 2),
        // hence location (5, 3, 0) and half extent (7, 3, 2).
        const vec3 below = {width * 0.5f, 0.0f, width * 0.5f}, above = {width * 0.5f, height, width * 0.5f};
        ForEachTree([&](const vec3& tree) {
            low = Lesser(low, tree - below);
            high = Greater(high, tree + above);
        });
        location = (low + high) * 0.5f;
        halfExtent = (high - low) * 0.5f;
    }
    visualThunk = std::make_unique<ClumpVisualThunk>(vec3::Magnitude(halfExtent));
    visual = visualThunk.get();
    solidThunk.reset();
    solid = nullptr;
    if (treeSolid == nullptr) return;
    float reach = 0.0f;
    // Measured from the new location, so the box has to be settled first. In the example above
    // each tree is sqrt(34), about 5.83, away; a solid of radius 2 makes the reach about 7.83.
    ForEachTree([&](const vec3& tree) { reach = std::max(reach, vec3::Magnitude(location - tree) + treeSolid->radius); });
    solidThunk = std::make_unique<ClumpSolidThunk>(reach);
    solid = solidThunk.get();
}

void TreeClump::Render(View& view, int clipFlags) {
    if (treeCount == 0) return;
    if (clipFlags != View::InsideAll &&
        View::ClassifyBox(location - halfExtent, location + halfExtent, view, clipFlags) == View::Outside)
        return;
    const matrix33& r = view.worldToCamera.R;
    float corners[12];
    GStampImp::Corners({r.X.z, r.Y.z, r.Z.z}, width, height, corners);
    Render::SetTexture(image->GetTexture());
    Render::EnableAlphaTest();
    Render::ApplyState();
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // GL keeps only the pointer to this local array, so all drawing has to happen before the
    // function returns.
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, GStamp::TexCoords);
    glPushMatrix();
    vec3 previous = ZeroVector;
    ForEachTree([&previous](const vec3& tree) {
        // Translations accumulate on the matrix, so each one covers just the gap from the previous
        // tree: for trees at x 100 and 130 it moves by 100, then 30.
        const vec3 step = tree - previous;
        glTranslatef(step.x, step.y, step.z);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        previous = tree;
    });
    Model::AddTriangles(2 * treeCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    Render::DisableAlphaTest();
    glPopMatrix();
}

bool TreeClump::CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]) {
    if (treeSolid == nullptr || treeCount == 0) return false;
    CollisionQuery local = query;
    bool hit = false;
    ForEachTree([&](const vec3& tree) {
        // The solid is tested around its own origin, so the start moves into the tree's frame and
        // the contact point is moved back below.
        local.start = query.start - tree;
        Contact contact;
        if (!treeSolid->CheckCollision(contact, local, size)) return;
        contact.point += tree;
        out = contact;
        // Only the local copy is narrowed; it carries the nearest entry so far on to the remaining
        // trees.
        local.tLimit = contact.tEnter;
        hit = true;
    });
    return hit;
}
