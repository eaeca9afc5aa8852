#pragma once
// Drawing the terrain mesh in the shape the level of detail left, once per viewport and depth
// pass: a walk over the enabled nodes that culls them against the view's frustum, binds for each
// area a surface node texture whose level follows the distance from the viewer (at the highest
// node whose whole square has one level, so its subtree draws without rebinding), and draws each
// node's own quadrants as triangle fans in immediate mode; then, with "DetailMapping", a tiling
// detail texture added over the nodes within 100 units of the viewer. The same walk, untextured,
// draws the terrain under a point for the boarder shadows.
//
// Vertices go to OpenGL as (x, height, z), the height in mesh units, under a modelview scale of
// 1/16 on y. A node's bounding sphere has its centre at (x0 + h, (minimum + maximum) * 8, z0 + h)
// and the squared radius ((maximum - minimum) * 8)^2 + 2 h^2 (h the half side).

struct View;
struct vec3;

namespace TerrainMesh {

// Draws the terrain for the view. A new view (counter) restarts the triangle count and runs the
// heap's guard check. "TextureDetailSlider" (clamped to 1..10) divides the distances that choose
// texture levels; "NoTerrainTexture" draws untextured, asking for no node texture; "F4Pressed"
// drops the detail texture, which "detail.psd" gives again when the detail pass next needs it (a
// missing file throws Render::NewTextureError). Leaves the modelview matrix as it was, the
// texture-coordinate generation off and fog as it found it.
void Render(View& view);

// Draws again, with the texture and object-linear planes the caller set (and GL_TEXTURE_GEN_S and
// T enabled), the enabled nodes the last textured pass did not cull whose square comes within
// radius of the centre in x and z: the centre taken to whole units and the radius + 0.5 to the
// nearest whole unit (ties to even, so 4.0 gives 4). The planes see mesh heights: scale their y
// by GetVertexYScale. Counts its triangles; meant for the same view after Render.
void RenderProjected(View& view, const vec3& centre, float radius);

// Lets the detail texture go; shut-down (TerrainMesh::Close), while the GL context lives.
void CloseRendering();

// Triangles drawn in every pass since the last new view.
int GetTriangleCount();
// The divisor the last Render took from "TextureDetailSlider" (6 before the first).
int GetTextureDivisor();

// The texture level for the square of side 2^c at (x0, z0) seen from (vx, vz): 4 with *same false
// when the viewer is over it (edges included); otherwise, along the axis where the viewer is
// farther outside, the level of the nearer of the two edges across it, 4 + the bit length of
// ((distance / divisor) >> 4) (at most 2047), and *same says whether the farther edge has it too.
int TextureLevel(int vx, int vz, int divisor, int x0, int z0, int c, bool* same);

}  // namespace TerrainMesh
