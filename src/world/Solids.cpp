#include "world/Solids.h"

#include <algorithm>
#include <cmath>

#include "core/GameLoop.h"
#include "core/Utility.h"
#include "world/Collision.h"
#include "world/Model.h"

namespace {

// A hit, unless the sweep started deeper inside than the tolerance.
bool Entered(bool hit, float entry) { return hit && entry >= -Solids::StartInsideTolerance; }

// Keeps the earliest contact; a later one replaces it only when strictly earlier.
void KeepEarliest(Contact& kept, bool* haveOne, const Contact& candidate) {
    if (*haveOne && !(candidate.tEnter < kept.tEnter)) return;
    kept = candidate;
    *haveOne = true;
}

bool WriteFloats(FILE* file, const float* values, int count) {
    for (int i = 0; i < count; ++i)
        if (Utility::WriteFloatLE(file, values[i]) != 4) return false;
    return true;
}

void RegisterSolidLoaders() {
    Model::AddSModelLoader(SBox::TypeByte, SBox::Load);
    Model::AddSModelLoader(SCylinder::TypeByte, SCylinder::Load);
}
const bool loadersRegistered = (GameLoop::RegisterInitFunction(RegisterSolidLoaders), true);

}  // namespace

SCylinder::SCylinder(float cylinderRadius, float height) : height(height), cylinderRadius(cylinderRadius) {
    float halfHeight = height * 0.5f;
    radius = sqrtf(cylinderRadius * cylinderRadius + halfHeight * halfHeight);
}

bool SCylinder::CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]) const {
    const float grown[2] = {height + size[0], cylinderRadius + size[1]};
    float entry = 0.0f;
    bool hit = Collision::IntersectCylinder(out, query, grown, &entry);
    return Entered(hit, entry);
}

SModel* SCylinder::Load(FILE* file) {
    float cylinderRadius = Utility::ReadFloatLE(file);
    float height = Utility::ReadFloatLE(file);
    return new SCylinder(cylinderRadius, height);
}

bool SCylinder::Write(FILE* file, float cylinderRadius, float height) {
    const float payload[2] = {cylinderRadius, height};
    return Model::WriteSModelHeader(file, TypeByte) && WriteFloats(file, payload, 2);
}

SBox::SBox(const vec3& size) : min(size * -0.5f), max(size * 0.5f) { radius = vec3::Magnitude(max); }

bool SBox::CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]) const {
    float queryHeight = size[0], queryRadius = size[1];
    bool hit = false;
    float deepest = 0.0f;  // the earliest entry before the clamp among the shapes hit
    Contact contact;
    float entry = 0.0f;
    auto consider = [&](bool shapeHit) {
        if (!shapeHit) return;
        deepest = std::min(deepest, entry);
        KeepEarliest(out, &hit, contact);
    };

    // The vertical edges, rounded by the query's radius.
    const float edgeSize[2] = {2.0f * max.y + queryHeight, queryRadius};
    for (int i = 0; i < 4; ++i) {
        vec3 edge = {(i & 1) ? max.x : min.x, (min.y + max.y) * 0.5f, (i & 2) ? max.z : min.z};
        CollisionQuery shifted = {query.start - edge, query.delta, query.tLimit};
        bool edgeHit = Collision::IntersectCylinder(contact, shifted, edgeSize, &entry);
        if (edgeHit) contact.point += edge;
        consider(edgeHit);
    }
    // The faces, pushed out by the query's radius across x and across z, and by its half height.
    for (int j = 0; j < 2; ++j) {
        vec3 grow = j == 0 ? vec3{queryRadius, queryHeight * 0.5f, 0.0f} : vec3{0.0f, queryHeight * 0.5f, queryRadius};
        const vec3 grown[2] = {min - grow, max + grow};
        consider(Collision::IntersectBox(contact, query, grown, &entry));
    }
    // A start deep inside one shape is deep inside the box, whatever the others say.
    return Entered(hit, deepest);
}

SModel* SBox::Load(FILE* file) {
    vec3 size;
    size.x = Utility::ReadFloatLE(file);
    size.y = Utility::ReadFloatLE(file);
    size.z = Utility::ReadFloatLE(file);
    return new SBox(size);
}

bool SBox::Write(FILE* file, const vec3& size) {
    const float payload[3] = {size.x, size.y, size.z};
    return Model::WriteSModelHeader(file, TypeByte) && WriteFloats(file, payload, 3);
}
