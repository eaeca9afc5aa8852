/*
 * Makes square, seamlessly tiling textures in floating point and packs them, with their smaller
 * levels, into a 32-bit bitmap. Noise and cell patterns are built as scalar fields, which can be
 * blurred, warped, normalised or thresholded, and ramps and mixing turn such numbers into the
 * colours of an image. Tiling rests on wrapping: Field::At and Image::At accept any coordinate,
 * and the noise lattices wrap in the same way, so filters and strokes run on across the edges. The
 * random patterns depend only on their arguments and seed, so equal calls repeat them.
 */
#include "tools/lib/TextureSynth.h"

#include <algorithm>
#include <cmath>

#include "core/Bitmap.h"
#include "formats/Assert.h"

namespace TextureSynth {

namespace {

// C++ gives a remainder the sign of the dividend, so -1 % 256 is -1 and needs size added to become
// 255.
int Wrap(int value, int size) {
    int wrapped = value % size;
    return wrapped < 0 ? wrapped + size : wrapped;
}

// Quintic fade: flat at both ends, so the noise has no creases at lattice lines.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

uint8_t Byte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

// One box pass of radius r along x (alongX) or y, wrapping.
Field BoxPass(const Field& field, int r, bool alongX) {
    const int n = field.size;
    const float scale = 1.0f / static_cast<float>(2 * r + 1);
    Field out(n);
    for (int line = 0; line < n; ++line) {
        auto at = [&](int i) { return alongX ? field.At(i, line) : field.At(line, i); };
        float sum = 0.0f;
        for (int i = -r; i <= r; ++i) sum += at(i);
        for (int i = 0; i < n; ++i) {
            (alongX ? out.At(i, line) : out.At(line, i)) = sum * scale;
            // Slides the window by one texel, so the cost per texel doesn't grow with r: with r =
            // 1 and i = 0 it takes in texel 2 and drops texel -1. Results go to out, since later
            // windows still need the unblurred values.
            sum += at(i + r + 1) - at(i - r);
        }
    }
    return out;
}

// Halves an image with the [1 3 3 1] / 8 tent along both axes, wrapping.
Image Halve(const Image& image) {
    const int half = image.size / 2;
    const float weights[4] = {1.0f / 8, 3.0f / 8, 3.0f / 8, 1.0f / 8};
    Image out(half, {0, 0, 0});
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x) {
            // An output texel sits between source texels 2x and 2x + 1 and also takes one more on
            // either side, so texel 0 reads -1 to 2. The weights add up to 1 and every source
            // texel of an even-sized image counts equally, which keeps the mean.
            Colour sum{0, 0, 0};
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    sum = sum + image.At(2 * x - 1 + i, 2 * y - 1 + j) * (weights[i] * weights[j]);
            out.At(x, y) = sum;
        }
    return out;
}

}  // namespace

Synth::Noise Random(uint32_t seed) {
    // The finaliser of MurmurHash3: every seed bit reaches every state bit.
    seed ^= seed >> 16;
    seed *= 0x85ebca6bu;
    seed ^= seed >> 13;
    seed *= 0xc2b2ae35u;
    seed ^= seed >> 16;
    // Seed 0 comes through the mixing as 0, and the Noise constructor then replaces it.
    return Synth::Noise(seed);
}

Field::Field(int size, float value) : size(size), values(static_cast<size_t>(size) * size, value) {
    KESTRUNE_ASSERT(size > 0, "give a field a positive size");
}

float& Field::At(int x, int y) { return values[static_cast<size_t>(Wrap(y, size)) * size + Wrap(x, size)]; }

float Field::At(int x, int y) const { return values[static_cast<size_t>(Wrap(y, size)) * size + Wrap(x, size)]; }

float Field::Sample(float x, float y) const {
    // Texel centres lie at half coordinates: x = 0.5 gives texel 0 alone, x = 1 an even mix of
    // texels 0 and 1. Unlike a cast, floor also rounds negative positions down, so the blend stays
    // continuous across the edge.
    const float fx = x - 0.5f, fy = y - 0.5f;
    const float x0 = std::floor(fx), y0 = std::floor(fy);
    const float tx = fx - x0, ty = fy - y0;
    const int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
    return Lerp(Lerp(At(ix, iy), At(ix + 1, iy), tx), Lerp(At(ix, iy + 1), At(ix + 1, iy + 1), tx), ty);
}

Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

Colour operator*(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }

Colour Mix(Colour a, Colour b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)}; }

Colour Hex(uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f};
}

Image::Image(int size, Colour fill) : size(size), texels(static_cast<size_t>(size) * size, fill) {
    KESTRUNE_ASSERT(size > 0, "give an image a positive size");
}

Colour& Image::At(int x, int y) { return texels[static_cast<size_t>(Wrap(y, size)) * size + Wrap(x, size)]; }

const Colour& Image::At(int x, int y) const {
    return texels[static_cast<size_t>(Wrap(y, size)) * size + Wrap(x, size)];
}

Field GradientNoise(int size, int cellsX, int cellsY, uint32_t seed) {
    KESTRUNE_ASSERT(cellsX > 0 && cellsY > 0, "give the noise at least one cell each way");
    Synth::Noise random = Random(seed);
    std::vector<float> gx(static_cast<size_t>(cellsX) * cellsY), gy(gx.size());
    for (size_t i = 0; i < gx.size(); ++i) {
        const float angle = 2.0f * Synth::Pi * random.Uniform();
        gx[i] = std::cos(angle);
        gy[i] = std::sin(angle);
    }
    auto dot = [&](int cx, int cy, float dx, float dy) {
        // Wrapping the lattice point makes the last cell share its gradients with the first, so
        // the noise tiles. dx and dy are the offset from that point, so the noise is 0 at every
        // lattice point.
        const size_t i = static_cast<size_t>(Wrap(cy, cellsY)) * cellsX + Wrap(cx, cellsX);
        return gx[i] * dx + gy[i] * dy;
    };
    Field out(size);
    for (int y = 0; y < size; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) * static_cast<float>(cellsY) / static_cast<float>(size);
        const int cy = static_cast<int>(std::floor(v));
        const float fy = v - static_cast<float>(cy), sy = Fade(fy);
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) * static_cast<float>(cellsX) / static_cast<float>(size);
            const int cx = static_cast<int>(std::floor(u));
            const float fx = u - static_cast<float>(cx), sx = Fade(fx);
            const float top = Lerp(dot(cx, cy, fx, fy), dot(cx + 1, cy, fx - 1, fy), sx);
            const float bottom = Lerp(dot(cx, cy + 1, fx, fy - 1), dot(cx + 1, cy + 1, fx - 1, fy - 1), sx);
            // Two-dimensional gradient noise stays within about +-0.7.
            out.At(x, y) = 1.4f * Lerp(top, bottom, sy);
        }
    }
    return out;
}

Field Fractal(int size, int cellsX, int cellsY, int octaves, float gain, uint32_t seed) {
    Field sum(size);
    float amplitude = 1.0f, squares = 0.0f;
    // Stops early once a cell would be narrower than two texels: at size 256 and 32 cells only the
    // layers of 32, 64 and 128 cells are added, however many octaves are asked for.
    for (int octave = 0; octave < octaves && 2 * std::max(cellsX, cellsY) <= size; ++octave) {
        const Field layer = GradientNoise(size, cellsX, cellsY, seed + 0x9e3779b9u * static_cast<uint32_t>(octave));
        for (size_t i = 0; i < sum.values.size(); ++i) sum.values[i] += amplitude * layer.values[i];
        squares += amplitude * amplitude;
        amplitude *= gain;
        cellsX *= 2;
        cellsY *= 2;
    }
    // Independent octaves add like random variables: dividing by the root of the summed squared
    // amplitudes keeps the spread of a single octave.
    const float scale = squares > 0.0f ? 1.0f / std::sqrt(squares) : 0.0f;
    // With two octaves at gain 0.5 the squares sum to 1.25 and the scale is 0.894; with no octave
    // the field stays 0.
    for (float& value : sum.values) value *= scale;
    return sum;
}

Field WhiteNoise(int size, uint32_t seed) {
    Synth::Noise random = Random(seed);
    Field out(size);
    for (float& value : out.values) value = random.White();
    return out;
}

CellPattern Cells(int size, int cells, uint32_t seed, const Field* warpX, const Field* warpY, float warp) {
    KESTRUNE_ASSERT(cells > 0 && cells <= size, "give the cell pattern between one cell and one a texel");
    Synth::Noise random = Random(seed);
    const float cell = static_cast<float>(size) / static_cast<float>(cells);
    std::vector<float> px(static_cast<size_t>(cells) * cells), py(px.size()), tone(px.size()), tilt(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        px[i] = random.Uniform();
        py[i] = random.Uniform();
        tone[i] = random.Uniform();
        tilt[i] = 2.0f * Synth::Pi * random.Uniform();
    }
    CellPattern out{Field(size), Field(size), Field(size), Field(size)};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float sx = static_cast<float>(x) + 0.5f, sy = static_cast<float>(y) + 0.5f;
            if (warpX && warpY) {
                sx += warp * warpX->At(x, y);
                sy += warp * warpY->At(x, y);
            }
            const int cx = static_cast<int>(std::floor(sx / cell)), cy = static_cast<int>(std::floor(sy / cell));
            float nearest = 1e9f, second = 1e9f, nearestTone = 0.0f, facet = 0.0f;
            // Points jitter over their whole cell, so the second nearest can lie two cells away.
            for (int j = cy - 2; j <= cy + 2; ++j)
                for (int i = cx - 2; i <= cx + 2; ++i) {
                    // The point's random values come from the wrapped cell but its position from
                    // the unwrapped i and j, so distances run on across the texture's edge and the
                    // pattern tiles.
                    const size_t k = static_cast<size_t>(Wrap(j, cells)) * cells + Wrap(i, cells);
                    const float dx = (static_cast<float>(i) + px[k]) * cell - sx;
                    const float dy = (static_cast<float>(j) + py[k]) * cell - sy;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    if (d < nearest) {
                        second = nearest;
                        nearest = d;
                        nearestTone = tone[k];
                        // Offset to the point along the point's own random direction, in cell
                        // widths: a slope that passes through 0 at the point and differs from cell
                        // to cell.
                        facet = (std::cos(tilt[k]) * dx + std::sin(tilt[k]) * dy) / cell;
                    } else if (d < second) {
                        second = d;
                    }
                }
            out.nearest.At(x, y) = nearest;
            out.second.At(x, y) = second;
            out.tone.At(x, y) = nearestTone;
            out.facet.At(x, y) = facet;
        }
    return out;
}

Field Blur(const Field& field, int radius) {
    if (radius < 1) return field;
    Field out = field;
    // Three box passes come close to a Gaussian and reach 3 * radius texels each way.
    for (int pass = 0; pass < 3; ++pass) out = BoxPass(BoxPass(out, radius, true), radius, false);
    return out;
}

Field Warp(const Field& field, const Field& dx, const Field& dy, float amount) {
    // Each output texel fetches from a displaced place, so a positive dx shifts the pattern
    // towards smaller x. A separate output keeps the source whole while it is read.
    Field out(field.size);
    for (int y = 0; y < field.size; ++y)
        for (int x = 0; x < field.size; ++x)
            out.At(x, y) = field.Sample(static_cast<float>(x) + 0.5f + amount * dx.At(x, y),
                                        static_cast<float>(y) + 0.5f + amount * dy.At(x, y));
    return out;
}

void Normalise(Field& field) {
    const auto [low, high] = std::minmax_element(field.values.begin(), field.values.end());
    // Copied out as values, because low and high point into the field and the loop overwrites what
    // they point to. A flat field becomes all 0.
    const float base = *low, range = *high - *low;
    for (float& value : field.values) value = range > 0.0f ? (value - base) / range : 0.0f;
}

float Quantile(const Field& field, float fraction) {
    std::vector<float> sorted = field.values;
    // With 4 values a fraction of 0.5 picks index 2, the third smallest. A fraction of 1 would
    // index one past the end, hence the min.
    const size_t k = std::min(sorted.size() - 1, static_cast<size_t>(std::clamp(fraction, 0.0f, 1.0f) * sorted.size()));
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.end());
    return sorted[k];
}

float SmoothStep(float edge0, float edge1, float x) {
    // The edges must differ. With edge0 above edge1 the step falls instead of rising.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float Border(const CellPattern& cells, int x, int y, float width) {
    // Half the difference of the two distances is close to the distance to the border.
    return 1.0f - SmoothStep(0.0f, width, 0.5f * (cells.second.At(x, y) - cells.nearest.At(x, y)));
}

Colour Ramp::operator()(float t) const {
    KESTRUNE_ASSERT(!stops.empty(), "give a ramp at least one stop");
    if (t <= stops.front().at) return stops.front().colour;
    // Stops must be in ascending order. When stops[i] is the first beyond t, the one before it is
    // at or below t, so the divisor is above 0 even where two stops share a position to make a
    // hard edge.
    for (size_t i = 1; i < stops.size(); ++i)
        if (t < stops[i].at)
            return Mix(stops[i - 1].colour, stops[i].colour, (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
    return stops.back().colour;
}

void Stroke(Image& image, float x0, float y0, float x1, float y1, float width, Colour colour, float opacity) {
    // Leaves room for the soft edge: at width 2 coverage is full up to 0.5 from the line and 0
    // from 1.5 on, inside the reach of 2.
    const float reach = 0.5f * width + 1.0f;
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - reach));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + reach));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - reach));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + reach));
    const float ex = x1 - x0, ey = y1 - y0, length2 = ex * ex + ey * ey;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const float px = static_cast<float>(x) + 0.5f - x0, py = static_cast<float>(y) + 0.5f - y0;
            // Position of the closest point along the segment, from 0 to 1. The clamp gives round
            // ends, and a segment of no length becomes a dot.
            const float t = length2 > 0.0f ? std::clamp((px * ex + py * ey) / length2, 0.0f, 1.0f) : 0.0f;
            const float dx = px - t * ex, dy = py - t * ey;
            // Coverage of a texel by the line: full inside, a one-texel ramp across the edge.
            const float coverage = std::clamp(0.5f * width + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            if (coverage > 0.0f) image.At(x, y) = Mix(image.At(x, y), colour, coverage * opacity);
        }
}

Colour Mean(const Image& image) {
    double r = 0, g = 0, b = 0;
    for (const Colour& c : image.texels) {
        r += c.r;
        g += c.g;
        b += c.b;
    }
    const double n = static_cast<double>(image.texels.size());
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n)};
}

void SetMean(Image& image, Colour mean) {
    const Colour now = Mean(image);
    // One shift for all texels keeps their contrast; the target is met as long as no channel has
    // to be clamped.
    const Colour shift{mean.r - now.r, mean.g - now.g, mean.b - now.b};
    for (Colour& c : image.texels)
        c = {std::clamp(c.r + shift.r, 0.0f, 1.0f), std::clamp(c.g + shift.g, 0.0f, 1.0f),
             std::clamp(c.b + shift.b, 0.0f, 1.0f)};
}

std::unique_ptr<bitmap32> WithLevels(const Image& image, int levels) {
    KESTRUNE_ASSERT(levels >= 1 && (image.size >> (levels - 1)) >= 1, "store no level smaller than one texel");
    int height = 0;
    for (int level = 0; level < levels; ++level) height += image.size >> level;
    auto out = std::make_unique<bitmap32>(image.size, height);
    // Fills the space to the right of the smaller levels, which stack downwards at the left edge.
    // An image of 256 with 8 levels is 510 rows tall.
    std::fill(out->pixels, out->pixels + static_cast<size_t>(image.size) * height, 0x000000ffu);
    Image level = image;
    int row = 0;
    for (int index = 0; index < levels; ++index) {
        // Halving works on float colours, so the rounding to bytes in Pixel doesn't build up from
        // level to level.
        if (index > 0) level = Halve(level);
        for (int y = 0; y < level.size; ++y)
            for (int x = 0; x < level.size; ++x)
                out->pixels[static_cast<size_t>(row + y) * image.size + x] = Pixel(level.At(x, y));
        row += level.size;
    }
    return out;
}

uint32_t Pixel(Colour colour) {
    // Red takes the top byte, and the lowest is fixed at 255, as in the fill of WithLevels.
    return static_cast<uint32_t>(Byte(colour.r)) << 24 | static_cast<uint32_t>(Byte(colour.g)) << 16 |
           static_cast<uint32_t>(Byte(colour.b)) << 8 | 0xffu;
}

}  // namespace TextureSynth
