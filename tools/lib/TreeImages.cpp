/*
 * Paints fir and pine trees into a canvas, pixel by pixel, and returns them as bitmaps. Shapes are
 * worked out in the units of look.height, with x = 0 at the foot of the trunk and y rising from
 * the ground, and the canvas converts between these and its rows and columns. Each painter draws a
 * random list of branches or clumps, sorts it from back to front, and paints the far ones, then
 * the trunk or the crown's dark inside, then the near ones, so paint order alone decides what
 * hides what. Shapes come from one random stream and surface detail from seeded noise, so the
 * order of the draws is part of the picture.
 */
#include "tools/lib/TreeImages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Bitmap.h"
#include "tools/lib/PropCanvas.h"
#include "tools/lib/PropNoise.h"
#include "tools/lib/PropPalette.h"
#include "tools/lib/Synth.h"
#include "tools/lib/TextureSynth.h"

namespace TreeImages {
namespace {

using PropCanvas::Canvas;
using TextureSynth::Hex;
using TextureSynth::Mix;
using TextureSynth::Colour;

constexpr float Pi = 3.14159265f;

const Colour FirDark = Hex(PropPalette::FirDark), FirMid = Hex(PropPalette::FirMid), FirLight = Hex(PropPalette::FirLight),
          FirTip = Hex(PropPalette::FirTip);
const Colour PineDark = Hex(PropPalette::PineDark), PineMid = Hex(PropPalette::PineMid), PineLight = Hex(PropPalette::PineLight);
const Colour SnowLit = Hex(PropPalette::SnowLit), SnowShade = Hex(PropPalette::SnowShade);
const Colour BarkDark = Hex(PropPalette::BarkDark), BarkGrey = Hex(PropPalette::BarkGrey), BarkOrange = Hex(PropPalette::BarkOrange),
          BarkOrangeDark = Hex(PropPalette::BarkOrangeDark);

// Each call takes one draw from random, so adding, removing or moving a call changes every shape
// drawn after it from the same seed.
float Range(Synth::Noise& random, float lo, float hi) { return lo + (hi - lo) * random.Uniform(); }

// 0..1 noise, for modulating shades.
float Unit(float x, float y, uint32_t seed) { return 0.5f + 0.5f * PropNoise::Value(x, y, seed); }

// The snow colour of a point: lit from the upper left, bluer in shade and behind.
Colour SnowAt(float light, float speckle) { return Mix(SnowShade, SnowLit, PropNoise::Clamp01(light)) * (0.94f + 0.08f * speckle); }

// --- Firs ----------------------------------------------------------------------------------------

struct Branch {
    // The four values are filled in this order by PaintFir's braces, so they can't be rearranged
    // here alone.
    float y;       // where it leaves the trunk
    float length;  // horizontal reach
    float across;  // sine of its bearing: its reach across the image is length * across
    float depth;   // cosine of its bearing: 1 towards the viewer, -1 away
};

struct Fir {
    // crownBase is the height where the lowest whorl starts, and reach the crown's half width
    // there.
    float height, width, crownBase, reach;
    float snow;
    uint32_t seed;

    // The crown's reach at height y: a cone slightly swollen at the base of its upper half.
    float Reach(float y) const {
        // t runs from 0 at the tip to 1 at the crown's base and stays 1 below it. The power bows
        // the cone slightly outwards: halfway up, the reach is 0.53 of the full one instead of
        // 0.5.
        float t = PropNoise::Clamp01((height - y) / (height - crownBase));
        return reach * powf(t, 0.92f);
    }
};

// Height of a branch's middle line at t, 0 at the trunk and 1 at the tip. It rises a little until
// t = 0.1, then droops, ending 0.24 of its length below where it began. The droop uses the true
// length, so a branch pointing at the viewer hangs as low as one seen from the side.
float BranchY(const Branch& b, float t) { return b.y + b.length * (0.06f * t - 0.30f * t * t); }

void PaintTrunk(Canvas& c, const Fir& fir) {
    // Rows count downwards while y goes up, so the loop starts at the row of the greatest height.
    for (int j = c.Row(fir.height * 0.9f); j <= c.Row(0); ++j) {
        const float y = c.Y(j);
        // Tapers towards the top; the added 0.04 keeps it from vanishing there.
        const float half = fir.width * 0.035f * (1.0f - y / fir.height) + 0.04f;
        for (int i = c.Column(-half); i <= c.Column(half); ++i) {
            const float x = c.X(i);
            // Columns are whole pixels, so those at the ends of the range may have centres outside
            // the trunk.
            if (fabsf(x) > half) continue;
            const float across = x / half;  // -1 lit side .. 1 shaded side
            // The noise changes ten times faster across the trunk than along it, which draws it
            // out into upright bark streaks.
            const float streak = Unit(x * 30.0f, y * 3.0f, fir.seed + 7);
            Colour bark = Mix(BarkGrey, BarkDark, 0.35f + 0.45f * (across + 1.0f) * 0.5f) * (0.8f + 0.35f * streak);
            c.Paint(i, j, bark);
        }
    }
}

// The dark inside of the crown, so gaps between branches show needles in shade rather than sky.
void PaintCore(Canvas& c, const Fir& fir) {
    for (int j = c.Row(fir.height * 0.96f); j <= c.Row(fir.crownBase + 0.2f); ++j) {
        const float y = c.Y(j);
        // The core fills under half of the crown's reach, so the branches stick out well beyond
        // it.
        const float half = fir.Reach(y) * 0.42f;
        // The noise moves the edge by up to 30 percent either way, hence the same 1.3 in the
        // loop's range.
        for (int i = c.Column(-half * 1.3f); i <= c.Column(half * 1.3f); ++i) {
            const float x = c.X(i);
            const float n = PropNoise::Value(x * 5.0f, y * 5.0f, fir.seed + 11);
            if (fabsf(x) > half * (1.0f + 0.3f * n)) continue;
            c.Paint(i, j, FirDark * (0.65f + 0.3f * Unit(x * 25.0f, y * 25.0f, fir.seed + 12)));
        }
    }
}

// Tests every pixel of a box round the branch: x gives the place along it, and dy, the height
// above its drooping line, tells whether the pixel lies in the needles. Thickness, tip and snow
// edge are all shifted by noise, so the outline is ragged.
void PaintBranch(Canvas& c, const Fir& fir, const Branch& b, uint32_t seed) {
    // Negative for a branch to the left; dividing x by it gives 0 at the trunk and 1 at the tip on
    // both sides.
    const float reach = b.length * b.across;  // signed, across the image
    // The same distance as between whorls in PaintFir. Needles hang up to about one and a half
    // times this below a branch and so overlap the whorl beneath; change both values together or
    // the crown opens up.
    const float spacing = 0.32f;
    const float above0 = spacing * 0.35f, below0 = spacing * 1.5f;
    const float x0 = std::min(0.0f, reach) - 0.15f, x1 = std::max(0.0f, reach) + 0.15f;
    const float yTop = b.y + above0 + 0.3f, yBottom = BranchY(b, 1.0f) - below0 - 0.3f;
    // Light: from the upper left, and dimmer for branches on the far side of the trunk.
    const float sideLight = 0.5f - 0.5f * b.across;
    // From 0.62 for a branch pointing straight away to 1 for one pointing at the viewer.
    const float depthLight = 0.62f + 0.38f * (0.5f + 0.5f * b.depth);
    for (int j = c.Row(yTop); j <= c.Row(yBottom); ++j) {
        const float y = c.Y(j);
        for (int i = c.Column(x0); i <= c.Column(x1); ++i) {
            const float x = c.X(i);
            const float n = PropNoise::Value(x * 8.0f, y * 8.0f, seed);
            // A branch pointing almost straight at the viewer or away has next to no reach, so the
            // division is avoided and its narrow box is painted as if all of it lay at the trunk.
            const float t = fabsf(reach) > 1e-3f ? x / reach : 0.0f;
            if (t < -0.05f || t > 1.0f + 0.08f * n) continue;
            const float tc = PropNoise::Clamp01(t);
            // Rounds off the last quarter: full thickness up to 0.75, then down to sqrt(1 - 0.625)
            // = 0.61 at the tip.
            const float taper = tc > 0.75f ? sqrtf(std::max(0.0f, 1.0f - (tc - 0.75f) * (tc - 0.75f) * 10.0f)) : 1.0f;
            const float above = above0 * (0.6f + 0.5f * (1.0f - tc)) * (1.0f + 0.5f * n) * taper;
            // The hanging part shrinks to a quarter from trunk to tip, much more than the part
            // above the line, so the branch ends in a thin spray.
            const float below = below0 * (0.25f + 0.75f * powf(1.0f - tc, 1.2f)) * (1.0f + 0.45f * n) * taper;
            const float dy = y - BranchY(b, tc);
            if (dy > above || dy < -below) continue;
            // The small term only keeps the division from a zero thickness. This height then
            // drives both the light and the colour, dark beneath and brighter on top.
            const float up = (dy + below) / (above + below + 1e-6f);  // 0 at the bottom of the mass
            const float fine = Unit(x * 34.0f, y * 34.0f, seed + 1);
            float light = depthLight * (0.72f + 0.45f * sideLight) * (0.55f + 0.55f * up);
            Colour needles = Mix(FirDark, FirMid, PropNoise::Clamp01(up * 0.9f + 0.1f));
            // Lighter needles begin at 0.45 of the branch's length and only towards its upper
            // side; the tip colour below is scattered in flecks over the last 15 percent.
            needles = Mix(needles, FirLight, PropNoise::Clamp01((tc - 0.45f) * 1.2f) * up);
            if (tc > 0.85f && fine > 0.7f) needles = Mix(needles, FirTip, 0.6f);
            Colour colour = needles * (light * (0.78f + 0.4f * fine));
            // Snow is a layer measured down from the upper edge, deeper near the trunk than at the
            // tip. With fir.snow at 0 the depth is 0, and pixels above the edge were dropped
            // earlier, so none is painted.
            const float snowDepth = fir.snow * (0.07f + 0.12f * (1.0f - tc)) * (0.4f + 0.9f * Unit(x * 6.0f, y * 2.0f, seed + 2));
            // The noise leaves bare patches, and more snow lowers the threshold: at 0.3 about half
            // of the layer is covered, at 1 nearly all of it.
            if (dy > above - snowDepth && PropNoise::Value(x * 11.0f, y * 11.0f, seed + 3) > 0.3f - fir.snow) {
                colour = SnowAt(depthLight * (0.45f + 0.6f * sideLight), fine);
            }
            c.Paint(i, j, colour);
        }
    }
}

// The leading shoot above the top whorl.
void PaintLeader(Canvas& c, const Fir& fir) {
    for (int j = c.Row(fir.height); j <= c.Row(fir.height - 0.9f); ++j) {
        const float y = c.Y(j);
        const float t = (fir.height - y) / 0.9f;
        // Widens from 0.03 at the very top over the shoot's 0.9 units, to run into the uppermost
        // branches.
        const float half = 0.03f + 0.12f * t * (0.8f + 0.4f * Unit(y * 12.0f, 0, fir.seed + 5));
        for (int i = c.Column(-half); i <= c.Column(half); ++i) {
            const float x = c.X(i);
            if (fabsf(x) > half) continue;
            Colour colour = Mix(FirMid, FirLight, 0.5f - 0.5f * x / half) * (0.8f + 0.3f * Unit(x * 30, y * 30, fir.seed + 6));
            // Snow clings to the left half only, the side the light comes from, and only on trees
            // with more than a little of it.
            if (x < 0.0f && fir.snow > 0.3f && Unit(x * 20, y * 9, fir.seed + 8) > 0.7f) colour = SnowAt(0.9f, 0.5f);
            c.Paint(i, j, colour);
        }
    }
}

// --- Pines ---------------------------------------------------------------------------------------

struct Tuft {
    // Centre and radii of one ellipse of needles. The lower half is painted flatter than ry says.
    float x, y, rx, ry;
};
struct Clump {
    float depth;  // -1 behind the trunk .. 1 before it
    float x, y;   // centre
    float branchY;  // where its branch leaves the trunk
    std::vector<Tuft> tufts;
};

struct Pine {
    float height, width, trunkTop, baseWidth;
    float snow;
    uint32_t seed;

    // A gentle bend that grows from nothing at the ground to at most 1.8 percent of the height at
    // the top, with one of seven phases chosen by the seed. Clumps and branches are placed from
    // this function too, so they follow the trunk when it changes.
    float TrunkX(float y) const { return 0.018f * height * sinf(y * 0.45f + static_cast<float>(seed % 7)) * (y / height); }
    // Half width, narrowing to 22 percent of baseWidth at the full height.
    float TrunkHalf(float y) const { return baseWidth * (1.0f - 0.78f * y / height); }
};

void PaintPineTrunk(Canvas& c, const Pine& pine, bool young) {
    for (int j = c.Row(pine.trunkTop); j <= c.Row(0); ++j) {
        const float y = c.Y(j);
        const float centre = pine.TrunkX(y), half = pine.TrunkHalf(y);
        // An old pine has grey, plated bark below 35 percent of its height and smooth orange bark
        // above 60 percent, blending between; a young one has the same slight orange all the way
        // up.
        const float orange = young ? 0.3f : TextureSynth::SmoothStep(0.35f, 0.6f, y / pine.height);
        for (int i = c.Column(centre - half); i <= c.Column(centre + half); ++i) {
            const float x = c.X(i);
            const float across = (x - centre) / half;
            if (fabsf(across) > 1.0f) continue;
            const float plates = Unit(x * 14.0f, y * 4.0f, pine.seed + 21);
            // Where the fast noise passes 0.72 the bark darkens to 0.55, which makes narrow
            // upright cracks. They belong to the lower bark only, so they fade out as the orange
            // takes over.
            const float cracks = Unit(x * 40.0f, y * 6.0f, pine.seed + 22) > 0.72f ? 0.55f : 1.0f;
            Colour lower = Mix(BarkGrey, BarkDark, 0.3f + 0.5f * plates) * cracks;
            Colour upper = Mix(BarkOrange, BarkOrangeDark, 0.25f * plates);
            Colour bark = Mix(lower, upper, orange);
            // Brightest a little left of the middle, at across = -0.5 with 0.86, then 0.8 at the
            // left edge and 0.3 at the right, which makes the trunk look round and lit from the
            // left.
            const float light = 1.05f - 0.5f * (across + 1.0f) * 0.5f - 0.25f * across * across;
            c.Paint(i, j, bark * light);
        }
    }
}

void PaintBranchLine(Canvas& c, const Pine& pine, const Clump& clump) {
    // Starts on the bent trunk's middle line rather than at x = 0, so the limb stays attached.
    const float x0 = pine.TrunkX(clump.branchY), y0 = clump.branchY;
    const float dx = clump.x - x0, dy = clump.y - y0;
    // The small term keeps the divisions below defined when a clump's centre falls on the start of
    // its branch.
    const float length = sqrtf(dx * dx + dy * dy) + 1e-6f;
    const float thick = 0.05f + 0.03f * pine.height / 15.0f;
    for (int j = c.Row(std::max(y0, clump.y) + thick); j <= c.Row(std::min(y0, clump.y) - thick); ++j) {
        const float y = c.Y(j);
        for (int i = c.Column(std::min(x0, clump.x) - thick); i <= c.Column(std::max(x0, clump.x) + thick); ++i) {
            const float x = c.X(i);
            // Projects the pixel on the line and clamps to its ends, which gives the nearest point
            // of the limb; measuring the distance from there also rounds the ends.
            const float t = PropNoise::Clamp01(((x - x0) * dx + (y - y0) * dy) / (length * length));
            const float ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
            // Narrows to half its thickness where it enters the clump.
            const float half = thick * (1.0f - 0.5f * t);
            if (ex * ex + ey * ey > half * half) continue;
            // Pixels above the limb's middle get 1.1 of the colour and those below 0.8, as if lit
            // from above.
            c.Paint(i, j, Mix(BarkOrangeDark, BarkDark, 0.5f + 0.3f * t) * (0.8f + 0.3f * (ey > 0 ? 1.0f : 0.0f)));
        }
    }
}

void PaintClump(Canvas& c, const Pine& pine, const Clump& clump, uint32_t seed) {
    const float depthLight = 0.6f + 0.4f * (0.5f + 0.5f * clump.depth);
    // Tufts are painted in list order, so a later one covers part of an earlier one and the clump
    // gets its uneven inner edges.
    for (const Tuft& tuft : clump.tufts) {
        for (int j = c.Row(tuft.y + tuft.ry * 1.4f); j <= c.Row(tuft.y - tuft.ry); ++j) {
            const float y = c.Y(j);
            for (int i = c.Column(tuft.x - tuft.rx * 1.3f); i <= c.Column(tuft.x + tuft.rx * 1.3f); ++i) {
                const float x = c.X(i);
                const float u = (x - tuft.x) / tuft.rx;
                // The lower half is squashed to 0.6 of ry, giving a domed top and a flat
                // underside. Noise lets e reach 1.45, so an edge lies at most 1.2 radii out:
                // within the loops' 1.3 to the sides and 1.4 upwards, and 1.2 * 0.6 = 0.72 of ry
                // downwards.
                const float v = (y - tuft.y) / (y > tuft.y ? tuft.ry : tuft.ry * 0.6f);
                const float n = PropNoise::Value(x * 9.0f, y * 9.0f, seed);
                const float e = u * u + v * v;
                if (e > 1.0f + 0.45f * n) continue;
                const float up = PropNoise::Clamp01(0.5f + 0.5f * v);
                const float fine = Unit(x * 32.0f, y * 32.0f, seed + 1);
                // Dims from left to right across each tuft, factor 1 at u = -1 and 0.5 at u = 1,
                // and from top to bottom.
                const float light = depthLight * (0.75f - 0.25f * u) * (0.55f + 0.6f * up);
                Colour colour = Mix(Mix(PineDark, PineMid, up), PineLight, PropNoise::Clamp01(up - 0.55f) * (0.6f - 0.4f * u));
                colour = colour * (light * (0.78f + 0.4f * fine));
                // More snow lowers both limits, so it reaches further down the tuft and leaves
                // fewer gaps: at 0.5 it lies where v is above 0.325 and the noise above 0.
                const bool snowy = v > 0.55f - 0.45f * pine.snow && PropNoise::Value(x * 10.0f, y * 14.0f, seed + 2) > 0.5f - pine.snow;
                if (snowy) colour = SnowAt(depthLight * (0.55f - 0.35f * u), fine);
                c.Paint(i, j, colour);
            }
        }
    }
}

std::vector<Clump> PineClumps(const Pine& pine, bool young, Synth::Noise& random) {
    std::vector<Clump> clumps;
    // A young tree is green almost from the ground, an old one only over its upper part.
    const float crownBottom = young ? pine.height * 0.06f : pine.height * 0.56f;
    const int count = young ? 30 : 16;
    const float crownReach = pine.width * (young ? 0.44f : 0.40f);
    for (int k = 0; k < count; ++k) {
        Clump clump;
        // Gives each clump its own slice of the crown's height and moves it within that slice, so
        // chance can't leave a long bare stretch. The first of 16 lands between 0.006 and 0.056.
        const float f = (static_cast<float>(k) + Range(random, 0.1f, 0.9f)) / static_cast<float>(count);
        clump.y = crownBottom + f * (pine.height * 0.97f - crownBottom);
        // A young crown is a cone. An old one is a dome, 0.62 wide at the bottom, widest near f =
        // 0.41 and closing at the top. f stays below 1, which keeps the sine positive; powf of a
        // negative value here would give no number.
        const float profile = young ? powf(1.0f - f, 0.8f) : powf(sinf(Pi * (0.15f + 0.85f * f)), 0.6f);
        // Clumps alternate left and right to balance the crown, and keep at least a quarter of the
        // reach away from the trunk.
        const float side = (k % 2 == 0 ? -1.0f : 1.0f) * Range(random, 0.25f, 1.0f);
        clump.x = pine.TrunkX(clump.y) + side * crownReach * profile;
        clump.depth = Range(random, -1.0f, 1.0f);
        // The branch leaves the trunk below its clump, so limbs slope upwards, less steeply on a
        // young tree.
        clump.branchY = clump.y - Range(random, 0.2f, 0.8f) * (young ? 0.3f : 1.0f);
        const float size = pine.width * (young ? 0.15f : 0.14f) * (young ? 0.45f + 0.75f * profile : 0.7f + 0.5f * profile);
        const int tufts = 4 + random.Below(4);
        for (int t = 0; t < tufts; ++t) {
            // Braces evaluate their parts from left to right, so the four draws come in a fixed
            // order; as arguments of a function they could come in any order, and the picture
            // would depend on the compiler.
            Tuft tuft = {clump.x + Range(random, -1.1f, 1.1f) * size, clump.y + Range(random, -0.35f, 0.45f) * size,
                         size * Range(random, 0.55f, 0.95f), size * Range(random, 0.4f, 0.6f)};
            // 1.3 is the widest PaintClump looks beside a tuft. The limit can't go negative, which
            // std::clamp relies on: rx is at most 0.18 * 0.95 of the width, leaving more than a
            // quarter of it.
            const float limit = pine.width * 0.5f - tuft.rx * 1.3f;  // the ragged edge stays inside the image
            tuft.x = std::clamp(tuft.x, -limit, limit);
            clump.tufts.push_back(tuft);
        }
        clumps.push_back(std::move(clump));
    }
    // Farthest first. PaintPine depends on this, both for what covers what and for where its first
    // loop stops.
    std::sort(clumps.begin(), clumps.end(), [](const Clump& a, const Clump& b) { return a.depth < b.depth; });
    return clumps;
}

}  // namespace

std::unique_ptr<bitmap32> PaintFir(const Look& look) {
    Fir fir;
    fir.height = look.height;
    // Taken from the image's proportions so that a unit covers as many pixels across as upwards:
    // 256 by 512 pixels at height 10 make a width of 5.
    fir.width = look.height * static_cast<float>(look.columns) / static_cast<float>(look.rows);
    fir.crownBase = look.height * 0.07f;
    fir.reach = fir.width * 0.47f;
    fir.snow = look.snow;
    fir.seed = look.seed;
    Canvas canvas(look.columns, look.rows, fir.width, fir.height);
    Synth::Noise random(look.seed);

    std::vector<Branch> branches;
    const float spacing = 0.32f;
    // Rounded down, so the last whorl stays below the top: height 10 has its crown from 0.7 up and
    // gets 9.3 / 0.32 = 29 whorls.
    const int whorls = static_cast<int>((fir.height - fir.crownBase) / spacing);
    for (int w = 0; w < whorls; ++w) {
        // The shift is at most 0.6 of the spacing, so whorls vary in distance but never change
        // places.
        const float y = fir.crownBase + (static_cast<float>(w) + Range(random, 0.0f, 0.6f)) * spacing;
        const float turn = Range(random, 0.0f, 2.0f * Pi);
        for (int k = 0; k < 5; ++k) {
            // Five branches 72 degrees apart, each off by up to 17 degrees, with the whole whorl
            // turned at random so that whorls don't line up.
            const float bearing = turn + static_cast<float>(k) * 2.0f * Pi / 5.0f + Range(random, -0.3f, 0.3f);
            const float length = fir.Reach(y) * Range(random, 0.82f, 1.04f);
            branches.push_back({y, length, sinf(bearing), cosf(bearing)});
        }
    }
    // Farthest first, as both loops below need.
    std::sort(branches.begin(), branches.end(), [](const Branch& a, const Branch& b) { return a.depth < b.depth; });

    PaintTrunk(canvas, fir);
    PaintCore(canvas, fir);
    // Every branch gets its own noise seed, counted on through both loops. The factor sets trees
    // with neighbouring seeds 977 apart, so they don't share most of their branch patterns.
    uint32_t branchSeed = look.seed * 977u;
    for (const Branch& branch : branches) {
        // The sort lets the loop stop at the first branch on the near side.
        if (branch.depth >= 0.0f) break;
        PaintBranch(canvas, fir, branch, ++branchSeed);
    }
    PaintCore(canvas, fir);  // what shows between the front branches is the crown's shaded inside
    for (const Branch& branch : branches) {
        if (branch.depth < 0.0f) continue;
        PaintBranch(canvas, fir, branch, ++branchSeed);
    }
    // Last, so that the shoot stands in front of the uppermost branches.
    PaintLeader(canvas, fir);
    return PropCanvas::Finish(canvas, FirDark);
}

std::unique_ptr<bitmap32> PaintPine(const Look& look, bool young) {
    Pine pine;
    pine.height = look.height;
    pine.width = look.height * static_cast<float>(look.columns) / static_cast<float>(look.rows);
    pine.trunkTop = look.height * 0.93f;
    // The constant gives even a very narrow tree a trunk that can be seen.
    pine.baseWidth = pine.width * (young ? 0.035f : 0.045f) + 0.06f;
    pine.snow = look.snow;
    pine.seed = look.seed;
    Canvas canvas(look.columns, look.rows, pine.width, pine.height);
    Synth::Noise random(look.seed);
    // All random draws happen here, before any painting, so changes to the painting leave the
    // tree's shape alone.
    const std::vector<Clump> clumps = PineClumps(pine, young, random);

    uint32_t clumpSeed = look.seed * 613u;
    for (const Clump& clump : clumps) {
        if (clump.depth >= 0.0f) break;
        // The limb goes before its own clump, so the needles hide its end.
        PaintBranchLine(canvas, pine, clump);
        PaintClump(canvas, pine, clump, ++clumpSeed);
    }
    // Between the two loops, so the trunk hides the far clumps and the near ones hide the trunk.
    PaintPineTrunk(canvas, pine, young);
    for (const Clump& clump : clumps) {
        if (clump.depth < 0.0f) continue;
        PaintBranchLine(canvas, pine, clump);
        PaintClump(canvas, pine, clump, ++clumpSeed);
    }
    return PropCanvas::Finish(canvas, PineDark);
}

}  // namespace TreeImages
