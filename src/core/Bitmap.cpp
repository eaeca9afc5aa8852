/*
 * Shrinks images to half size and paints solid discs and triangles into them. Both kernel filters
 * run through one routine that differs only in scale and bias, and hands sources too small for the
 * kernel to the plain box filter. The shapes are reduced to horizontal spans: rows are clipped
 * first, then each row's ends are rounded, clipped and filled. Coordinates stay floats until
 * clipping has shown that they fit, so shapes far outside the bitmap cost no writes.
 */
#include "core/Bitmap.h"
#include "formats/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

bitmap32::bitmap32(int width, int height) : width(width), height(height) {
    KESTRUNE_ASSERT(width > 0 && height > 0, "bitmap32 needs a positive size: validate sizes before constructing");
    // Widened before multiplying, so a large width times height does not overflow int.
    pixels = new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)];
}

bitmap32::~bitmap32() { delete[] pixels; }

namespace Bitmap {
namespace {

const uint32_t EvenBytes = 0x00FF00FFu;

// Per-byte (a + b + c + d + 2) >> 2, two bytes at a time in 16-bit lanes.
uint32_t Average4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Each lane holds at most 4 * 255 + 2 = 1022, so no carry reaches its neighbour. The later
    // shift moves two bits of the upper lane into the lower one, and the mask removes them. Bytes
    // 1, 2, 2, 2 give 9 >> 2 = 2.
    uint32_t even = (a & EvenBytes) + (b & EvenBytes) + (c & EvenBytes) + (d & EvenBytes) + 0x00020002u;
    uint32_t odd = ((a >> 8) & EvenBytes) + ((b >> 8) & EvenBytes) + ((c >> 8) & EvenBytes) +
                   ((d >> 8) & EvenBytes) + 0x00020002u;
    return ((even >> 2) & EvenBytes) | (((odd >> 2) & EvenBytes) << 8);
}

// Rows 2i − 1 … 2i + 2 by columns 2j − 1 … 2j + 2 around output pixel (i, j).
const int Kernel[4][4] = {{1, -2, -2, 1}, {-2, 20, 20, -2}, {-2, 20, 20, -2}, {1, -2, -2, 1}};

uint32_t ToByte(float value) {
    // Written as a negation so that NaN gives 0 too; converting NaN or a value out of range to an
    // integer would be undefined.
    if (!(value >= 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<uint32_t>(value);
}

// The kernel's taps that fall inside [0, size) for the block starting at 2n: [first, end).
void KernelTaps(int n, int size, int& first, int& end) {
    int start = 2 * n - 1;
    first = start < 0 ? 1 : 0;
    // For size 4, n = 1 starts at 1 and end is 3, leaving columns 1 to 3. For size 5 end is 4, so
    // the odd last column still counts as part of the ring.
    end = std::min(4, size - start);
}

// Each byte: truncate(weighted mean × scale + bias), clamped to 0…255.
void HalveWithKernel(int width, int height, const uint32_t* source, uint32_t* destination, float scale,
                     float bias) {
    // On this path scale and bias have no effect.
    if (width < 2 || height < 2) {
        Halve(width, height, source, destination);
        return;
    }
    int outWidth = width / 2;
    int outHeight = height / 2;
    for (int i = 0; i < outHeight; ++i) {
        int rowFirst, rowEnd;
        KernelTaps(i, height, rowFirst, rowEnd);
        for (int j = 0; j < outWidth; ++j) {
            int colFirst, colEnd;
            KernelTaps(j, width, colFirst, colEnd);
            int sum[4] = {0, 0, 0, 0};
            int weights = 0;
            for (int ty = rowFirst; ty < rowEnd; ++ty) {
                const uint32_t* row = source + static_cast<size_t>(2 * i - 1 + ty) * width + (2 * j - 1);
                for (int tx = colFirst; tx < colEnd; ++tx) {
                    int weight = Kernel[ty][tx];
                    uint32_t pixel = row[tx];
                    // Dividing by the weights actually used keeps a flat area's value at the
                    // borders: they total 68 inside, 70 along an edge and 73 in a corner of a
                    // larger image. The negative taps can push a result out of range: a block of
                    // 255 in a ring of 0 gives 80 * 255 / 68 = 300, which ToByte clamps.
                    weights += weight;
                    for (int b = 0; b < 4; ++b) sum[b] += weight * static_cast<int>((pixel >> (8 * b)) & 0xFF);
                }
            }
            uint32_t out = 0;
            for (int b = 0; b < 4; ++b)
                out |= ToByte(static_cast<float>(sum[b]) / static_cast<float>(weights) * scale + bias) << (8 * b);
            destination[static_cast<size_t>(i) * outWidth + j] = out;
        }
    }
}

// Clips the rounded half-open range [first, end) to [0, limit); false when nothing is left.
// NaN never passes, and only values already inside the range are converted to int.
bool ClipRange(float first, float end, int limit, int& clippedFirst, int& clippedEnd) {
    if (!(first < end) || !(end > 0.0f) || !(first < static_cast<float>(limit))) return false;
    clippedFirst = first > 0.0f ? static_cast<int>(first) : 0;
    clippedEnd = end < static_cast<float>(limit) ? static_cast<int>(end) : limit;
    return clippedFirst < clippedEnd;
}

// The row y is not checked here; callers take it from a range already clipped to the height.
void FillRow(bitmap32* image, int y, float first, float end, uint32_t colour) {
    int x0, x1;
    if (!ClipRange(first, end, image->width, x0, x1)) return;
    uint32_t* row = image->pixels + static_cast<size_t>(y) * image->width;
    std::fill(row + x0, row + x1, colour);
}

// Rows [firstRow, endRow) whose left and right ends move linearly from the given starts toward
// the given ends, one step per row.
void FillTrapezoid(bitmap32* image, uint32_t colour, float firstRow, float endRow, float leftStart,
                   float rightStart, float leftEnd, float rightEnd) {
    int y0, y1;
    if (!ClipRange(firstRow, endRow, image->height, y0, y1)) return;
    // At least one row passed ClipRange, so this is above zero and the divisions below are
    // defined.
    float rows = endRow - firstRow;
    float leftStep = (leftEnd - leftStart) / rows;
    float rightStep = (rightEnd - rightStart) / rows;
    float left = leftStart;
    float right = rightStart;
    float skipped = static_cast<float>(y0) - firstRow;  // rows above the bitmap
    // Moves both edges down to the first visible row: with firstRow -3, three steps are applied
    // before row 0 is drawn. Without this the shape's top would slide down to the bitmap's edge.
    if (skipped > 0.0f) {
        left += skipped * leftStep;
        right += skipped * rightStep;
    }
    for (int y = y0; y < y1; ++y) {
        FillRow(image, y, nearbyintf(left), nearbyintf(right), colour);
        left += leftStep;
        right += rightStep;
    }
}

struct Point {
    float x, y;
};

}  // namespace

void Halve(int width, int height, const uint32_t* source, uint32_t* destination) {
    int outWidth = std::max(1, width / 2);
    int outHeight = std::max(1, height / 2);
    // Offsets to the right and lower neighbours; an offset of 0 reads the same pixel again instead
    // of one past the end of a 1-wide or 1-high source.
    int right = width >= 2 ? 1 : 0;
    int below = height >= 2 ? width : 0;
    for (int i = 0; i < outHeight; ++i) {
        const uint32_t* row = source + static_cast<size_t>(2 * i) * width;
        uint32_t* out = destination + static_cast<size_t>(i) * outWidth;
        for (int j = 0; j < outWidth; ++j) {
            const uint32_t* p = row + 2 * j;
            out[j] = Average4(p[0], p[right], p[below], p[below + right]);
        }
    }
}

void HalveFiltered(int width, int height, const uint32_t* source, uint32_t* destination) {
    // The bias comes before truncation, so a mean of 9.75 becomes 10 while 9.5 stays 9.
    HalveWithKernel(width, height, source, destination, 1.0f, 0.25f);
}

void HalveSharpened(int width, int height, const uint32_t* source, uint32_t* destination, float weight) {
    HalveWithKernel(width, height, source, destination, weight, 0.0f);
}

void FillDisc(bitmap32* image, uint32_t colour, float cx, float cy, float radius) {
    KESTRUNE_ASSERT(image != nullptr, "FillDisc needs a bitmap to paint into");
    int y0, y1;
    // The added 1 turns the inclusive last row into the exclusive end ClipRange expects; the
    // columns below do the same.
    if (!ClipRange(nearbyintf(cy - radius), nearbyintf(cy + radius) + 1.0f, image->height, y0, y1)) return;
    for (int y = y0; y < y1; ++y) {
        float dy = cy - static_cast<float>(y);
        // Rounding can select a row just beyond the radius: cy 3.5 and radius 2 reach row 6, where
        // 4 - 6.25 is negative. Clamping to 0 avoids a NaN and paints a single pixel there.
        float s = sqrtf(std::max(0.0f, radius * radius - dy * dy));
        FillRow(image, y, nearbyintf(cx - s), nearbyintf(cx + s) + 1.0f, colour);
    }
}

void FillTriangle(bitmap32* image, uint32_t colour, float x0, float y0, float x1, float y1, float x2, float y2) {
    KESTRUNE_ASSERT(image != nullptr, "FillTriangle needs a bitmap to paint into");
    Point p[3] = {{x0, y0}, {x1, y1}, {x2, y2}};
    // Three compare-and-swap steps sort the corners by y, so they may be passed in any order.
    if (p[1].y < p[0].y) std::swap(p[0], p[1]);
    if (p[2].y < p[1].y) std::swap(p[1], p[2]);
    if (p[1].y < p[0].y) std::swap(p[0], p[1]);
    const Point& top = p[0];
    const Point& middle = p[1];
    const Point& bottom = p[2];
    float height = bottom.y - top.y;
    // Finds where the edge from top to bottom crosses the middle corner's height, which splits the
    // triangle into two trapezoids. Corners (0,0), (10,4), (0,8) give 0, so the span there is 0 to
    // 10. A height of 1 or less uses top.x, avoiding division by zero or a tiny number.
    float longEdgeX = height > 1.0f ? top.x + ((middle.y - top.y) / height) * (bottom.x - top.x) : top.x;
    float spanLeft = std::min(middle.x, longEdgeX);
    float spanRight = std::max(middle.x, longEdgeX);
    float topRow = nearbyintf(top.y);
    float middleRow = nearbyintf(middle.y);
    float bottomRow = nearbyintf(bottom.y);
    // The upper part stops before middleRow and the lower part starts on it, so no row is painted
    // twice. With a flat top or bottom, one of the two has no rows and ClipRange rejects it.
    FillTrapezoid(image, colour, topRow, middleRow, top.x, top.x, spanLeft, spanRight);
    FillTrapezoid(image, colour, middleRow, bottomRow, spanLeft, spanRight, bottom.x, bottom.x);
}

}  // namespace Bitmap
