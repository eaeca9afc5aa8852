/*
 * Rasterises small vector shapes into bitmaps. A cursor function describes its Picture in pixels,
 * y downwards from the top left corner, and Draw samples that picture on a fine grid inside each
 * pixel. The least signed distance over the shapes tells whether a sample is fill, outline or
 * empty, so shapes that touch or overlap merge into one silhouette with one outline around it.
 * Nothing is kept between calls.
 */
#include "tools/lib/PointerImages.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace PointerImages {
namespace {

struct Point {
    float x, y;
};

// One part of a picture, as a signed distance in pixels: negative inside.
struct Shape {
    // Selects which of the fields below Distance uses; the helpers further down leave the others
    // empty or zero.
    enum Kind { Polygon, Disc, Ring } kind;
    std::vector<Point> points;  // a polygon's corners, in order
    Point centre;
    float radius;     // of a disc, or a ring's middle
    float halfWidth;  // of a ring
};

struct Picture {
    int width, height;
    std::vector<Shape> shapes;
    uint32_t fill, outline;  // 0xRRGGBB
    float outlineWidth;      // pixels, half of it outside the shapes
};

constexpr int Subsamples = 4;  // per side of a pixel

// Projects p onto the line through a and b and clamps to the segment, so beyond an end the
// distance is to that end. The ends must differ, as the squared length is the divisor.
float DistanceToSegment(Point p, Point a, Point b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return hypotf(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The nearest edge gives the size and the parity of edge crossings gives the sign, so the corners
// may run either way round. j trails i and starts at the last corner, which brings in the closing
// edge.
float PolygonDistance(const std::vector<Point>& corners, Point p) {
    float nearest = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Point& a = corners[i];
        const Point& b = corners[j];
        nearest = std::min(nearest, DistanceToSegment(p, a, b));
        // Counting a corner level with p on one side only keeps a line through a corner from being
        // counted twice. It also rules out level edges, so the division is never by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -nearest : nearest;
}

float Distance(const Shape& shape, Point p) {
    float fromCentre = hypotf(p.x - shape.centre.x, p.y - shape.centre.y);
    switch (shape.kind) {
    case Shape::Polygon: return PolygonDistance(shape.points, p);
    case Shape::Disc: return fromCentre - shape.radius;
    // With radius 11 and half width 1.6, a point 12 from the centre gives 1 - 1.6 = -0.6, inside
    // the band.
    case Shape::Ring: return fabsf(fromCentre - shape.radius) - shape.halfWidth;
    }
    return 1e9f;
}

Shape PolygonOf(std::vector<Point> corners) { return Shape{Shape::Polygon, std::move(corners), {}, 0.0f, 0.0f}; }
Shape DiscAt(Point centre, float radius) { return Shape{Shape::Disc, {}, centre, radius, 0.0f}; }
Shape RingAt(Point centre, float radius, float halfWidth) { return Shape{Shape::Ring, {}, centre, radius, halfWidth}; }
Shape Box(float left, float top, float right, float bottom) {
    return PolygonOf({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

// The pointer arrow with its tip at (x, y), pointing up and to the left.
Shape ArrowAt(float x, float y) {
    // Offsets from the tip, which is the first corner.
    const Point corners[] = {{0, 0}, {0, 14}, {3.6f, 10.6f}, {6.2f, 15.4f}, {8.4f, 14.2f}, {5.8f, 9.6f}, {10.5f, 9.3f}};
    std::vector<Point> placed;
    for (const Point& corner : corners) placed.push_back({x + corner.x, y + corner.y});
    return PolygonOf(placed);
}

// Each pixel averages Subsamples^2 samples of fill, outline or nothing; colours are kept
// apart from coverage so the soft edges keep the outline's colour.
std::unique_ptr<bitmap32> Draw(const Picture& picture) {
    auto image = std::make_unique<bitmap32>(picture.width, picture.height);
    // The outline straddles the edge: a width of 2 covers distances from -1 up to 1, and deeper
    // samples are fill.
    const float inner = picture.outlineWidth * 0.5f;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            float red = 0, green = 0, blue = 0;
            int covered = 0;
            for (int sy = 0; sy < Subsamples; ++sy) {
                for (int sx = 0; sx < Subsamples; ++sx) {
                    // Samples sit at the centres of the sub-cells, 0.125, 0.375, 0.625 and 0.875
                    // into the pixel, so none favours a side.
                    Point p{x + (sx + 0.5f) / Subsamples, y + (sy + 0.5f) / Subsamples};
                    float d = 1e9f;
                    for (const Shape& shape : picture.shapes) d = std::min(d, Distance(shape, p));
                    if (d >= inner) continue;
                    uint32_t colour = d < -inner ? picture.fill : picture.outline;
                    red += static_cast<float>((colour >> 16) & 0xFF);
                    green += static_cast<float>((colour >> 8) & 0xFF);
                    blue += static_cast<float>(colour & 0xFF);
                    ++covered;
                }
            }
            uint32_t pixel = 0;
            if (covered > 0) {
                // Dividing by the covered samples, not by all 16, keeps the empty ones from
                // darkening the edge. With 6 of 16 covered the colour is the mean of those 6 and
                // alpha is 95.6, rounded to 96.
                auto channel = [covered](float sum) { return static_cast<uint32_t>(lroundf(sum / covered)); };
                uint32_t alpha = static_cast<uint32_t>(lroundf(255.0f * covered / (Subsamples * Subsamples)));
                // Red goes in the top byte and alpha in the lowest; a pixel with no covered sample
                // stays 0.
                pixel = channel(red) << 24 | channel(green) << 16 | channel(blue) << 8 | alpha;
            }
            image->pixels[y * picture.width + x] = pixel;
        }
    }
    return image;
}

}  // namespace

std::unique_ptr<bitmap32> MenuCursor() {
    return Draw({16, 16, {PolygonOf({{2.5f, 2.5f}, {14.0f, 8.0f}, {2.5f, 13.5f}})}, 0xFFD848, 0x2A1C08, 2.0f});
}

std::unique_ptr<bitmap32> ArrowCursor() { return Draw({32, 32, {ArrowAt(16.0f, 16.0f)}, 0xFFFFFF, 0x101010, 2.0f}); }

// An arm ends at 12 and the dot begins at 13.8. No point of that 1.8 gap on the axis is more than
// 0.9 from a shape, so the outline fills it and joins the parts.
std::unique_ptr<bitmap32> CrossCursor() {
    return Draw({32,
                 32,
                 {Box(14.0f, 2.0f, 18.0f, 12.0f), Box(14.0f, 20.0f, 18.0f, 30.0f), Box(2.0f, 14.0f, 12.0f, 18.0f),
                  Box(20.0f, 14.0f, 30.0f, 18.0f), DiscAt({16.0f, 16.0f}, 2.2f)},
                 0xFFFFFF,
                 0x101010,
                 2.0f});
}

// The tip is set in by one pixel, leaving room for the half of the outline that lies outside the
// shape.
std::unique_ptr<bitmap32> MapCursor() { return Draw({32, 32, {ArrowAt(1.0f, 1.0f)}, 0xFFF4C0, 0x181008, 2.0f}); }

std::unique_ptr<bitmap32> DropMarker() {
    // The outline reaches 3.6 from the centre around the dot and begins again at 8.4 inside the
    // ring, so the ground between them stays transparent.
    return Draw({32, 32, {RingAt({16.0f, 16.0f}, 11.0f, 1.6f), DiscAt({16.0f, 16.0f}, 2.6f)}, 0xF03828, 0x300808, 2.0f});
}

std::unique_ptr<bitmap32> RewindIcon() {
    return Draw({32,
                 32,
                 {PolygonOf({{15.5f, 6.0f}, {15.5f, 26.0f}, {3.0f, 16.0f}}),
                  PolygonOf({{29.0f, 6.0f}, {29.0f, 26.0f}, {16.5f, 16.0f}})},
                 0xE8F0FF,
                 0x0C1838,
                 2.0f});
}

}  // namespace PointerImages
