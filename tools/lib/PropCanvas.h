#pragma once
// A canvas for painting the props' cut-out images in world units: twice the image's resolution
// each way, with a colour and a coverage per point, turned into the image's bitmap32 by averaging
// each 2 x 2 block. The colour of uncovered pixels is spread in from their covered neighbours,
// so filtering and mip levels do not fringe the cut-out's edge with the empty colour.

#include <memory>
#include <vector>

#include "tools/lib/TextureSynth.h"

class bitmap32;

namespace PropCanvas {

struct Canvas {
    // An image of columns x rows pixels showing width x height world units, standing on y = 0
    // with x = 0 in the middle.
    Canvas(int columns, int rows, float width, float height);

    int Columns() const { return columns; }
    int Rows() const { return rows; }
    // The world point at the centre of canvas point (i, j), j counted from the top.
    float X(int i) const;
    float Y(int j) const;
    // The canvas points a world box covers, clamped to the canvas.
    int Column(float x) const;
    int Row(float y) const;
    float PointSize() const { return 1.0f / scale; }  // world units across one canvas point

    void Paint(int i, int j, TextureSynth::Colour colour);
    bool Covered(int i, int j) const { return cover[static_cast<size_t>(j) * columns + i] > 0.0f; }

    int columns, rows;  // canvas points: twice the image's
    float scale;        // canvas points per world unit
    float width, height;
    std::vector<TextureSynth::Colour> colour;
    std::vector<float> cover;
};

// The image: each pixel the mean of its four canvas points, its alpha their coverage; uncovered
// pixels take the colour of covered ones nearby, or fill where none is near.
std::unique_ptr<bitmap32> Finish(const Canvas& canvas, TextureSynth::Colour fill);

}  // namespace PropCanvas
