/*
 * Answers ground queries from the terrain mesh: its height, a normal taken from height
 * differences, and the point where a ray is found to go under the ground, searched in coarse steps
 * and then refined.
 */
#include "terrain/Terrain.h"

#include "terrain/TerrainMeshQuery.h"

namespace Terrain {
namespace {

constexpr float VerticalLimit = 1e-7f;
constexpr float CoarseStep = 20.0f;
constexpr int CoarseSamples = 1250;
constexpr float FineStep = 1.0f;
constexpr int FineLimit = 21;

bool BelowGround(const vec3& p) { return p.y < TerrainMesh::GetHeight(p.x, p.z); }

}  // namespace

float GetHeight(const vec3& point) { return TerrainMesh::GetHeight(point.x, point.z); }

float GetHeight(float x, float z) { return TerrainMesh::GetHeight(x, z); }

vec3& GetNormal(vec3& out, const vec3& point) {
    const float x = point.x, z = point.z;
    // Height differences across one world unit: ground rising 1 per unit along x gives (-1, 1, 0)
    // before normalising.
    out = {GetHeight(x - 0.5f, z) - GetHeight(x + 0.5f, z), 1.0f, GetHeight(x, z - 0.5f) - GetHeight(x, z + 0.5f)};
    vec3::Normalize(out);
    return out;
}

bool MarchRay(vec3& hit, const vec3& start, const vec3& direction) {
    const float q = direction.x * direction.x + direction.z * direction.z;
    if (q < VerticalLimit) {
        hit = {start.x, GetHeight(start.x, start.z), start.z};
        return true;
    }
    const vec3 step = direction * (1.0f / q);
    vec3 from = start;
    for (int k = 0; k < CoarseSamples; ++k) {
        const vec3 p = from + step * (static_cast<float>(k) * CoarseStep);
        if (!BelowGround(p)) continue;
        // Backs up one coarse step and walks it again in 20 fine ones, j = 20 being the coarse
        // sample itself.
        from = p - step * CoarseStep;
        for (int j = 1; j < FineLimit; ++j) {
            const vec3 fine = from + step * (static_cast<float>(j) * FineStep);
            if (!BelowGround(fine)) continue;
            hit = {fine.x, GetHeight(fine.x, fine.z), fine.z};
            return true;
        }
        return false;
    }
    return false;
}

}  // namespace Terrain
