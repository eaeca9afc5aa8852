#include "tools/lib/FigureMesh.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "core/SafeFile.h"
#include "tools/lib/FigureTextures.h"

namespace FigureMesh {
namespace {

using FigureTextures::Material;
using MeshFile::TexCoord;

constexpr float Pi = 3.14159265f;
constexpr int LimbSegments = 12, BodySegments = 16, BootSegments = 10;
constexpr int DomeSteps = 3;

vec3 Unit(vec3 v) {
    vec3::Normalize(v);
    return v;
}

// --- Light -----------------------------------------------------------------------------------------

// The sun high in front of the figure and a little to its left, and the sky's light from above.
const vec3 Sun = Unit({0.35f, 0.8f, 0.5f});

float Light(const vec3& normal) {
    const float lit = 0.3f + 0.55f * std::max(0.0f, vec3::Dot(normal, Sun)) + 0.15f * (0.5f + 0.5f * normal.y);
    return std::clamp((lit - 0.3f) / 0.7f, 0.0f, 1.0f);
}

// How a part's frame stands in the rest pose the light is painted for: upright, untwisted, the
// arms hanging as they start.
matrix33 RestFrame(StickMan::Part part) {
    StickMan figure;
    for (unsigned index : {6u, 13u, 14u}) figure.SetPose(index, 0.0f);
    StickMan::Skeleton skeleton;
    StickMan::ComputeSkeleton(figure.pose, skeleton);
    return StickMan::PartFrame(skeleton, part).R;
}

// --- Building a part ------------------------------------------------------------------------------

// One part's faces, gathered into a mesh part per texture in the order the textures are first used.
class Builder {
public:
    explicit Builder(StickMan::Part part) : rest(RestFrame(part)) {}

    // The triangle facing outward, in its material's band for the light its face catches.
    void Face(Material material, const vec3& a, vec3 b, vec3 c, const vec3& outward) {
        if (vec3::MagnitudeSquared(vec3::Cross(b - a, c - a)) < 1e-12f) return;
        PropMesh::FaceOutward(a, b, c, outward);
        const vec3 normal = Unit(matrix33::Apply(rest, PropMesh::Normal(a, b, c)));
        const FigureTextures::MaterialBands bands = FigureTextures::BandsOf(material);
        shift += 37.7f;
        PropMesh::AddTriangle(PartFor(bands.bands.texture), bands.bands, bands.BandFor(Light(normal)), a, b, c, shift);
    }
    void Quad(Material material, const vec3& a, const vec3& b, const vec3& c, const vec3& d, const vec3& outward) {
        Face(material, a, b, c, outward);
        Face(material, a, c, d, outward);
    }
    // The triangle with the texture coordinates given.
    void Mapped(const std::string& texture, const vec3 (&p)[3], const TexCoord (&t)[3]) { PropMesh::AddMapped(PartFor(texture), texture, p, t); }

    MeshFile::Mesh Finish() {
        MeshFile::Mesh mesh;
        mesh.parts = std::move(parts);
        return mesh;
    }

private:
    MeshFile::Part& PartFor(const std::string& texture) {
        auto found = std::find(names.begin(), names.end(), texture);
        if (found != names.end()) return parts[static_cast<size_t>(found - names.begin())];
        names.push_back(texture);
        parts.emplace_back();
        return parts.back();
    }

    matrix33 rest;
    std::vector<std::string> names;
    std::vector<MeshFile::Part> parts;
    float shift = 0.0f;
};

// A loft's cross-section at height y: a superellipse of half widths rx, rz about (cx, cz).
struct Ring {
    float y, rx, rz;
    float cx = 0.0f, cz = 0.0f;
};
// The material of a face by its centre (in the part's frame).
using MaterialAt = std::function<Material(const vec3& centre)>;

MaterialAt Only(Material material) {
    return [material](const vec3&) { return material; };
}

// The surface through the rings (in rising y), segments points round each, closed at both ends;
// place takes the loft's coordinates into the part's. power 2 gives ellipses, more squarer ones.
void Loft(Builder& builder, const matrix& place, const std::vector<Ring>& rings, int segments, float power,
          const MaterialAt& material) {
    std::vector<std::vector<vec3>> points(rings.size());
    std::vector<vec3> axis(rings.size());
    for (size_t i = 0; i < rings.size(); ++i) {
        const Ring& r = rings[i];
        axis[i] = matrix::TransformPoint(place, {r.cx, r.y, r.cz});
        for (int k = 0; k < segments; ++k) {
            const float angle = 2.0f * Pi * static_cast<float>(k) / static_cast<float>(segments);
            const float c = cosf(angle), s = sinf(angle);
            const float x = r.rx * copysignf(powf(fabsf(c), 2.0f / power), c);
            const float z = r.rz * copysignf(powf(fabsf(s), 2.0f / power), s);
            points[i].push_back(matrix::TransformPoint(place, {r.cx + x, r.y, r.cz + z}));
        }
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        const vec3 inside = (axis[i] + axis[i + 1]) * 0.5f;
        for (int k = 0; k < segments; ++k) {
            const int n = (k + 1) % segments;
            const vec3 &a = points[i][k], &b = points[i][n], &c = points[i + 1][n], &d = points[i + 1][k];
            const vec3 centre = (a + b + c + d) * 0.25f;
            builder.Quad(material(centre), a, b, c, d, centre - inside);
        }
    }
    // Flat caps where the ends are open.
    for (size_t end : {size_t{0}, rings.size() - 1}) {
        if (rings[end].rx < 1e-4f) continue;
        const vec3 inward = axis[end == 0 ? 1 : end - 1] - axis[end];
        for (int k = 0; k < segments; ++k) {
            const vec3 &a = points[end][k], &b = points[end][(k + 1) % segments];
            builder.Face(material((a + b + axis[end]) * (1.0f / 3.0f)), axis[end], a, b, -inward);
        }
    }
}

// The rings with a dome of that height over the last (top > 0) and under the first (bottom > 0),
// each closing in a point.
std::vector<Ring> Capsule(const std::vector<Ring>& body, float bottom, float top) {
    std::vector<Ring> rings;
    auto dome = [](const Ring& base, float height, float direction, int step) {
        const float angle = 0.5f * Pi * static_cast<float>(step) / DomeSteps;
        const float scale = step == DomeSteps ? 0.0f : cosf(angle);
        return Ring{base.y + direction * height * sinf(angle), base.rx * scale, base.rz * scale, base.cx, base.cz};
    };
    if (bottom > 0.0f)
        for (int step = DomeSteps; step > 0; --step) rings.push_back(dome(body.front(), bottom, -1.0f, step));
    rings.insert(rings.end(), body.begin(), body.end());
    if (top > 0.0f)
        for (int step = 1; step <= DomeSteps; ++step) rings.push_back(dome(body.back(), top, 1.0f, step));
    return rings;
}

// An ellipsoid about centre with radii r, its poles on y.
std::vector<Ring> Ellipsoid(const vec3& centre, const vec3& r, int rings) {
    std::vector<Ring> out;
    for (int j = 0; j <= rings; ++j) {
        const float angle = -0.5f * Pi + Pi * static_cast<float>(j) / static_cast<float>(rings);
        const float scale = j == 0 || j == rings ? 0.0f : cosf(angle);
        out.push_back({centre.y + r.y * sinf(angle), r.x * scale, r.z * scale, centre.x, centre.z});
    }
    return out;
}

void Box(Builder& builder, const matrix& place, const vec3& lo, const vec3& hi, Material material) {
    vec3 p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = matrix::TransformPoint(place, {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    const vec3 centre = matrix::TransformPoint(place, (lo + hi) * 0.5f);
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const int(&f)[4] : faces) {
        const vec3 middle = (p[f[0]] + p[f[1]] + p[f[2]] + p[f[3]]) * 0.25f;
        builder.Quad(material, p[f[0]], p[f[1]], p[f[2]], p[f[3]], middle - centre);
    }
}

const matrix Identity = matrix::Identity();

// --- The board and the feet -------------------------------------------------------------------------

constexpr float BoardHalfLength = 0.825f, BoardHalfWidth = 0.15f;
constexpr float BoardThickness = 0.018f;
constexpr float BoardTop = BoardThickness * 0.5f;
constexpr int NoseSteps = 6, WaistSteps = 12;

// Stations along the board from the nose (+x) to the tail: x and the half width there.
struct Station {
    float x, halfWidth;
};

std::vector<Station> Stations() {
    const float straight = 0.66f;
    std::vector<Station> stations;
    // A blunt rounded nose from its tip to the widest point.
    for (int j = NoseSteps; j > 0; --j) {
        const float angle = 0.5f * Pi * static_cast<float>(j) / NoseSteps;
        stations.push_back({straight + (BoardHalfLength - straight) * sinf(angle),
                            BoardHalfWidth * powf(std::max(0.0f, cosf(angle)), 0.45f)});
    }
    // The sidecut: narrowest at the waist.
    for (int j = 0; j <= WaistSteps; ++j) {
        const float x = straight - 2.0f * straight * static_cast<float>(j) / WaistSteps;
        const float t = x / straight;
        stations.push_back({x, 0.135f + 0.015f * t * t});
    }
    for (int j = NoseSteps - 1; j >= 0; --j) stations.push_back({-stations[static_cast<size_t>(j)].x, stations[static_cast<size_t>(j)].halfWidth});
    return stations;
}

// The board's centre line rises toward nose and tail.
float Kick(float x) {
    const float s = std::max(0.0f, (fabsf(x) - 0.58f) / (BoardHalfLength - 0.58f));
    return 0.055f * s * s;
}

void AddBoard(Builder& builder) {
    const std::vector<Station> stations = Stations();
    const std::string texture = FigureTextures::BoardTexture;
    const float margin = 0.5f / 128.0f;
    auto u = [](float x) { return 0.002f + 0.996f * (BoardHalfLength - x) / (2.0f * BoardHalfLength); };
    auto vTop = [margin](float z) { return margin + (FigureTextures::BoardTopTo - 2 * margin) * (z + BoardHalfWidth) / (2 * BoardHalfWidth); };
    auto vBase = [margin](float z) {
        const float from = FigureTextures::BoardTopTo + margin, to = FigureTextures::BoardBaseTo - margin;
        return from + (to - from) * (z + BoardHalfWidth) / (2 * BoardHalfWidth);
    };
    const float edgeTop = FigureTextures::BoardBaseTo + margin, edgeBottom = 1.0f - margin;
    for (size_t i = 0; i + 1 < stations.size(); ++i) {
        const Station &s0 = stations[i], &s1 = stations[i + 1];
        const float y0 = Kick(s0.x), y1 = Kick(s1.x);
        for (float side : {1.0f, -1.0f}) {
            // Top and base, one triangle pair per side of the centre line.
            const vec3 t[4] = {{s0.x, y0 + BoardTop, 0}, {s1.x, y1 + BoardTop, 0}, {s1.x, y1 + BoardTop, side * s1.halfWidth},
                               {s0.x, y0 + BoardTop, side * s0.halfWidth}};
            for (const auto& tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                const vec3 top[3] = {t[tri[0]], t[tri[1]], t[tri[2]]};
                const vec3 base[3] = {top[0] - vec3{0, BoardThickness, 0}, top[1] - vec3{0, BoardThickness, 0},
                                      top[2] - vec3{0, BoardThickness, 0}};
                if (vec3::MagnitudeSquared(vec3::Cross(top[1] - top[0], top[2] - top[0])) < 1e-12f) continue;
                builder.Mapped(texture, top, {{u(top[0].x), vTop(top[0].z)}, {u(top[1].x), vTop(top[1].z)}, {u(top[2].x), vTop(top[2].z)}});
                builder.Mapped(texture, base, {{u(base[0].x), vBase(base[0].z)}, {u(base[1].x), vBase(base[1].z)}, {u(base[2].x), vBase(base[2].z)}});
            }
            // The edge between them.
            const vec3 a = {s0.x, y0 + BoardTop, side * s0.halfWidth}, b = {s1.x, y1 + BoardTop, side * s1.halfWidth};
            const vec3 c = b - vec3{0, BoardThickness, 0}, d = a - vec3{0, BoardThickness, 0};
            builder.Mapped(texture, {a, b, c}, {{u(a.x), edgeTop}, {u(b.x), edgeTop}, {u(c.x), edgeBottom}});
            builder.Mapped(texture, {a, c, d}, {{u(a.x), edgeTop}, {u(c.x), edgeBottom}, {u(d.x), edgeBottom}});
        }
    }
}

// A foot's frame on the board's top: x across the foot, y up, z from heel to toe.
matrix FootFrame(float x, float angle) {
    const vec3 along = {sinf(angle), 0, cosf(angle)};
    return matrix::FromTwoColumnsAndOrigin(vec3::Cross(YAxis, along), YAxis, {x, BoardTop, 0});
}

// The boot along the foot, the leg's shaft round the ankle, and the binding under and behind it.
void AddFoot(Builder& builder, const matrix& foot) {
    // The boot's body lofted from heel to toe: loft y runs along the foot, loft z up it.
    const matrix along = {matrix33::FromColumns(foot.R.X, foot.R.Z, foot.R.Y), foot.origin};
    constexpr float Sole = 0.013f;
    struct Profile {
        float at, top, halfWidth;
    };
    const Profile profile[] = {{-0.165f, 0.12f, 0.045f}, {-0.15f, 0.13f, 0.052f}, {-0.1f, 0.14f, 0.056f},
                               {-0.03f, 0.13f, 0.057f},  {0.04f, 0.105f, 0.057f}, {0.1f, 0.085f, 0.055f},
                               {0.14f, 0.07f, 0.048f},   {0.16f, 0.055f, 0.035f}};
    std::vector<Ring> body;
    for (const Profile& p : profile) body.push_back({p.at, p.halfWidth, (p.top - Sole) * 0.5f, 0.0f, (p.top + Sole) * 0.5f});
    Loft(builder, along, body, BootSegments, 3.0f, Only(Material::Boot));
    // The shaft round the ankle, up into the trouser leg.
    constexpr float ShaftZ = -0.115f;
    Loft(builder, foot, {{0.08f, 0.058f, 0.066f, 0.0f, ShaftZ}, {0.2f, 0.06f, 0.068f, 0.0f, ShaftZ}}, BootSegments, 2.0f,
         Only(Material::Boot));

    Box(builder, foot, {-0.066f, 0.0f, -0.18f}, {0.066f, Sole, 0.17f}, Material::Binding);
    // The highback: a curved plate round the back of the shaft.
    constexpr int Arc = 8;
    constexpr float Inner = 0.072f, Outer = 0.084f, Bottom = 0.015f;
    for (int k = 0; k < Arc; ++k) {
        auto at = [&](int j, float r, float y) {
            const float angle = Pi - 0.35f + (Pi + 0.7f) * static_cast<float>(j) / Arc;
            return matrix::TransformPoint(foot, {r * cosf(angle), y, ShaftZ + r * sinf(angle)});
        };
        auto top = [](int j) { return 0.23f - 0.06f * fabsf(static_cast<float>(j) / Arc * 2.0f - 1.0f); };
        const vec3 centre0 = matrix::TransformPoint(foot, {0, (Bottom + top(k)) * 0.5f, ShaftZ});
        const vec3 oa = at(k, Outer, Bottom), ob = at(k + 1, Outer, Bottom), oc = at(k + 1, Outer, top(k + 1)), od = at(k, Outer, top(k));
        const vec3 ia = at(k, Inner, Bottom), ib = at(k + 1, Inner, Bottom), ic = at(k + 1, Inner, top(k + 1)), id = at(k, Inner, top(k));
        builder.Quad(Material::Binding, oa, ob, oc, od, (oa + oc) * 0.5f - centre0);
        builder.Quad(Material::Binding, ia, ib, ic, id, centre0 - (ia + ic) * 0.5f);
        builder.Quad(Material::Binding, od, oc, ic, id, foot.R.Y);
    }
    // The straps over the instep and the toes.
    Box(builder, foot, {-0.064f, 0.12f, -0.07f}, {0.064f, 0.158f, -0.025f}, Material::Strap);
    Box(builder, foot, {-0.06f, 0.07f, 0.085f}, {0.06f, 0.104f, 0.115f}, Material::Strap);
}

MeshFile::Mesh BoardAndFeet() {
    Builder builder(StickMan::Board);
    AddBoard(builder);
    // Feet across the board a quarter from its centre, turned as the skeleton's heels and toes.
    AddFoot(builder, FootFrame(0.25f, 0.3f));
    AddFoot(builder, FootFrame(-0.25f, 0.18f));
    return builder.Finish();
}

// --- Legs -------------------------------------------------------------------------------------------

// The limbs' fronts: the legs' frames have it at −z, as their knees bend that way.
constexpr float LegFront = -1.0f;

MeshFile::Mesh LowerLeg(StickMan::Part part) {
    Builder builder(part);
    // Trousers from the knee down over the boot, flaring at the hem.
    const std::vector<Ring> body = {{-0.53f, 0.074f, 0.074f}, {-0.5f, 0.08f, 0.08f},  {-0.42f, 0.07f, 0.07f},
                                    {-0.25f, 0.064f, 0.064f}, {-0.08f, 0.062f, 0.062f}, {0.0f, 0.062f, 0.062f}};
    Loft(builder, Identity, Capsule(body, 0.0f, 0.062f), LimbSegments, 2.0f, [](const vec3& c) {
        return c.z * LegFront > 0.025f && c.y > -0.16f ? Material::Patch : Material::Pants;
    });
    return builder.Finish();
}

MeshFile::Mesh UpperLeg(StickMan::Part part) {
    Builder builder(part);
    const std::vector<Ring> body = {{-0.5f, 0.066f, 0.066f}, {-0.35f, 0.072f, 0.072f}, {-0.15f, 0.078f, 0.078f}, {0.0f, 0.08f, 0.08f}};
    Loft(builder, Identity, Capsule(body, 0.066f, 0.08f), LimbSegments, 2.0f, [](const vec3& c) {
        return c.z * LegFront > 0.025f && c.y < -0.4f ? Material::Patch : Material::Pants;
    });
    return builder.Finish();
}

// --- Torso and head ---------------------------------------------------------------------------------

MeshFile::Mesh LowerTorso() {
    Builder builder(StickMan::LowerTorso);
    // The seat of the trousers, then the jacket's skirt over it.
    const std::vector<Ring> seat = {{-0.08f, 0.17f, 0.115f}, {0.05f, 0.18f, 0.12f}, {0.16f, 0.175f, 0.115f}};
    Loft(builder, Identity, Capsule(seat, 0.05f, 0.0f), BodySegments, 2.4f, [](const vec3& c) {
        return c.z < -0.07f && c.y < 0.04f ? Material::Patch : Material::Pants;
    });
    const std::vector<Ring> skirt = {{0.06f, 0.192f, 0.13f}, {0.09f, 0.197f, 0.134f}, {0.2f, 0.19f, 0.128f}, {0.36f, 0.18f, 0.12f}};
    Loft(builder, Identity, skirt, BodySegments, 2.4f,
         [](const vec3& c) { return c.y < 0.085f ? Material::JacketTrim : Material::Jacket; });
    return builder.Finish();
}

// The head's regions by direction from its centre (radii units): goggles across the front, a
// helmet above and behind, the face below the goggles.
Material HeadMaterial(const vec3& d) {
    const bool front = d.z > 0.45f;
    if (front && d.y > -0.12f && d.y < 0.42f && fabsf(d.x) < 0.8f) return fabsf(d.x) < 0.7f && d.y > -0.05f && d.y < 0.36f ? Material::Lens : Material::GoggleFrame;
    if (!front && d.y > -0.02f && d.y < 0.3f) return Material::GoggleFrame;  // the strap round the helmet
    if (d.y > 0.3f || (d.z < 0.1f && d.y > -0.55f)) return Material::Helmet;
    return Material::Skin;
}

MeshFile::Mesh UpperTorso() {
    Builder builder(StickMan::UpperTorso);
    // The jacket from the waist to the shoulders, narrowing into the collar.
    const std::vector<Ring> jacket = {{-0.4f, 0.175f, 0.118f}, {-0.3f, 0.19f, 0.13f}, {-0.15f, 0.2f, 0.135f},
                                      {-0.05f, 0.205f, 0.13f}, {0.0f, 0.19f, 0.115f}, {0.035f, 0.14f, 0.09f},
                                      {0.055f, 0.08f, 0.078f}, {0.1f, 0.072f, 0.07f}};
    Loft(builder, Identity, jacket, BodySegments, 2.6f,
         [](const vec3& c) { return c.y > 0.045f ? Material::JacketTrim : Material::Jacket; });
    const vec3 centre = {0.0f, 0.175f, 0.015f}, radii = {0.095f, 0.115f, 0.105f};
    Loft(builder, Identity, Ellipsoid(centre, radii, 10), BodySegments, 2.0f, [centre, radii](const vec3& c) {
        const vec3 d = c - centre;
        return HeadMaterial({d.x / radii.x, d.y / radii.y, d.z / radii.z});
    });
    return builder.Finish();
}

// --- Arms -------------------------------------------------------------------------------------------

MeshFile::Mesh UpperArm(StickMan::Part part) {
    Builder builder(part);
    // A stripe round the sleeve between the rings at −0.18 and −0.14.
    const std::vector<Ring> body = {{-0.325f, 0.044f, 0.047f}, {-0.18f, 0.047f, 0.052f}, {-0.14f, 0.048f, 0.054f},
                                    {0.0f, 0.052f, 0.058f}};
    Loft(builder, Identity, Capsule(body, 0.045f, 0.055f), LimbSegments, 2.0f, [](const vec3& c) {
        return c.y > -0.18f && c.y < -0.14f ? Material::JacketStripe : Material::Jacket;
    });
    return builder.Finish();
}

MeshFile::Mesh Forearm(StickMan::Part part) {
    Builder builder(part);
    const std::vector<Ring> sleeve = {{-0.29f, 0.04f, 0.042f}, {-0.25f, 0.045f, 0.047f}, {-0.24f, 0.041f, 0.043f},
                                      {-0.1f, 0.043f, 0.045f}, {0.0f, 0.045f, 0.047f}};
    Loft(builder, Identity, Capsule(sleeve, 0.0f, 0.045f), LimbSegments, 2.0f,
         [](const vec3& c) { return c.y < -0.245f ? Material::JacketTrim : Material::Jacket; });
    // A mitten round the hand, a little past the bone's end.
    const std::vector<Ring> glove = {{-0.39f, 0.03f, 0.045f}, {-0.35f, 0.035f, 0.052f}, {-0.3f, 0.036f, 0.05f}, {-0.27f, 0.03f, 0.04f}};
    Loft(builder, Identity, Capsule(glove, 0.03f, 0.0f), LimbSegments, 2.2f, Only(Material::Glove));
    return builder.Finish();
}

// --- Files ------------------------------------------------------------------------------------------

bool WriteMesh(const std::string& path, const MeshFile::Mesh& mesh) {
    SafeFile::Writer writer(path);
    return writer.IsOpen() && MeshFile::Write(writer.File(), mesh) && writer.Commit();
}

}  // namespace

Figure Make() {
    Figure figure;
    figure.parts[StickMan::Board] = BoardAndFeet();
    for (StickMan::Part part : {StickMan::LowerLegL, StickMan::LowerLegR}) figure.parts[part] = LowerLeg(part);
    for (StickMan::Part part : {StickMan::UpperLegL, StickMan::UpperLegR}) figure.parts[part] = UpperLeg(part);
    figure.parts[StickMan::LowerTorso] = LowerTorso();
    figure.parts[StickMan::UpperTorso] = UpperTorso();
    for (StickMan::Part part : {StickMan::ForearmL, StickMan::ForearmR}) figure.parts[part] = Forearm(part);
    for (StickMan::Part part : {StickMan::UpperArmL, StickMan::UpperArmR}) figure.parts[part] = UpperArm(part);
    figure.textures = FigureTextures::Paint();
    return figure;
}

bool WriteAll(const std::string& directory, std::string* reason) {
    const Figure figure = Make();
    mkdir((directory + "/figure").c_str(), 0775);
    for (int part = 0; part < StickMan::PartCount; ++part) {
        const std::string path = directory + "/" + StickMan::PartFiles[part];
        if (!WriteMesh(path, figure.parts[part])) {
            *reason = "can't write " + path;
            return false;
        }
    }
    for (const PropMesh::Texture& texture : figure.textures) {
        const std::string path = directory + "/" + texture.name;
        if (!PSD::WriteBitmap(path.c_str(), *texture.image, false)) {
            *reason = "can't write " + path;
            return false;
        }
    }
    return true;
}

std::vector<std::string> Files() {
    std::vector<std::string> names(std::begin(StickMan::PartFiles), std::end(StickMan::PartFiles));
    for (const std::string& texture : FigureTextures::Names()) names.push_back(texture);
    return names;
}

}  // namespace FigureMesh
