#pragma once
// The boarders' shadows: for each viewport, each player's boarder figure is painted as a
// silhouette seen from the sun into one small texture, which is then projected onto the terrain
// under that boarder. The boarders share the texture (and may share the figure): each is posed,
// painted, uploaded and projected before the next.

struct View;

namespace BoarderShadow {

constexpr int TextureSize = 128;  // texels a side
constexpr float Span = 3.2f;      // world units the texture covers
constexpr float Reach = 4.0f;     // of the terrain drawn again under a boarder

// The pass (after the terrain and the objects, when "BoarderShadow" is on): players from 0 on,
// stopping at the first without a boarder or whose boarder's visual is not a figure. Leaves
// multiplying blending on, which the render-state cache is told.
void Render(View& view);

}  // namespace BoarderShadow
