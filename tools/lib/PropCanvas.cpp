/*
 * Holds a painting at twice the image's resolution and reduces it to a bitmap. Painters turn world
 * positions into canvas points with Column and Row, or back with X and Y, and set points through
 * Paint; Finish then reads the canvas without changing it. Colour and coverage stay apart until
 * the last step, so colour can spread into empty pixels while their alpha stays 0.
 */
#include "tools/lib/PropCanvas.h"

#include <algorithm>
#include <cmath>

#include "core/Bitmap.h"
#include "tools/lib/TextureSynth.h"

namespace PropCanvas {
namespace {

using TextureSynth::Colour;

// How far the edge colour reaches, in image pixels, diagonals included.
constexpr int SpreadPasses = 6;

}  // namespace

// The one scale comes from the width and serves the vertical too, so height must be in proportion
// to the rows for the bottom edge to fall on y = 0.
Canvas::Canvas(int imageColumns, int imageRows, float width, float height)
    : columns(2 * imageColumns),
      rows(2 * imageRows),
      scale(static_cast<float>(2 * imageColumns) / width),
      width(width),
      height(height),
      colour(static_cast<size_t>(columns) * rows, Colour{0, 0, 0}),
      cover(static_cast<size_t>(columns) * rows, 0.0f) {}

float Canvas::X(int i) const { return (static_cast<float>(i) + 0.5f) / scale - width * 0.5f; }
float Canvas::Y(int j) const { return height - (static_cast<float>(j) + 0.5f) / scale; }
// A position off the canvas gives the edge point, so a loop from one clamped end to the other
// stays in range but may touch the edge for a box wholly outside.
int Canvas::Column(float x) const { return std::clamp(static_cast<int>(floorf((x + width * 0.5f) * scale)), 0, columns - 1); }
int Canvas::Row(float y) const { return std::clamp(static_cast<int>(floorf((height - y) * scale)), 0, rows - 1); }

// Points off the canvas are dropped, so shapes may overhang it. A later call replaces the colour
// of an earlier one.
void Canvas::Paint(int i, int j, Colour c) {
    if (i < 0 || j < 0 || i >= columns || j >= rows) return;
    const size_t at = static_cast<size_t>(j) * columns + i;
    colour[at] = c;
    cover[at] = 1.0f;
}

std::unique_ptr<bitmap32> Finish(const Canvas& canvas, Colour fill) {
    const int w = canvas.columns / 2, h = canvas.rows / 2;
    std::vector<Colour> colour(static_cast<size_t>(w) * h, fill);
    std::vector<float> alpha(colour.size(), 0.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Colour sum = {0, 0, 0};
            float covered = 0.0f;
            for (int k = 0; k < 4; ++k) {
                const size_t at = static_cast<size_t>(2 * y + (k >> 1)) * canvas.columns + 2 * x + (k & 1);
                // Weighting by coverage keeps the canvas's initial black out of the mean: with two
                // of four points painted, the colour is the mean of those two and alpha is 0.5.
                sum = sum + canvas.colour[at] * canvas.cover[at];
                covered += canvas.cover[at];
            }
            const size_t here = static_cast<size_t>(y) * w + x;
            alpha[here] = covered / 4.0f;
            if (covered > 0.0f) colour[here] = sum * (1.0f / covered);
        }
    }
    // Spread the edge colours outwards over the empty pixels, a ring per pass.
    std::vector<bool> known(alpha.size());
    for (size_t i = 0; i < alpha.size(); ++i) known[i] = alpha[i] > 0.0f;
    for (int pass = 0; pass < SpreadPasses; ++pass) {
        // Reading known while marking next holds a pass to one ring; otherwise a pixel just filled
        // would feed the next one and smear colour along the scan.
        std::vector<bool> next = known;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t here = static_cast<size_t>(y) * w + x;
                if (known[here]) continue;
                Colour sum = {0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[static_cast<size_t>(ny) * w + nx]) continue;
                        sum = sum + colour[static_cast<size_t>(ny) * w + nx];
                        ++count;
                    }
                }
                if (count == 0) continue;
                colour[here] = sum * (1.0f / static_cast<float>(count));
                next[here] = true;
            }
        }
        known.swap(next);
    }
    auto image = std::make_unique<bitmap32>(w, h);
    for (size_t i = 0; i < colour.size(); ++i) {
        const uint32_t coverage = static_cast<uint32_t>(lroundf(std::clamp(alpha[i], 0.0f, 1.0f) * 255.0f));
        // The pixel's low byte is its alpha, replaced here by the coverage: three points of four
        // give 191.
        image->pixels[i] = (TextureSynth::Pixel(colour[i]) & ~0xFFu) | coverage;
    }
    return image;
}

}  // namespace PropCanvas
