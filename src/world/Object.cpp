#include "world/Object.h"

#include <GL/gl.h>

#include <climits>
#include <cmath>

#include "core/Render.h"
#include "core/Utility.h"
#include "core/View.h"
#include "world/Model.h"

namespace {

constexpr float DegreesToRadians = 0.017453292f;

// A 32-bit table index as the lookups take it; one beyond int's range is out of every table.
int TableIndex(uint32_t index) { return index <= INT_MAX ? static_cast<int>(index) : -1; }

}  // namespace

void MObject::Render(View& view, int clipFlags) {
    if (visual == nullptr) return;
    const vec3& location = GetLocation();
    vec3 cameraOrigin = view.worldToCamera.origin;
    glPushMatrix();
    matrix::TranslateLocal(view.worldToCamera, location);
    glTranslatef(location.x, location.y, location.z);
    visual->Render(view, clipFlags);
    glPopMatrix();
    view.worldToCamera.origin = cameraOrigin;
}

bool MObject::CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]) {
    if (solid == nullptr) return false;
    const vec3& location = GetLocation();
    CollisionQuery local = {query.start - location, query.delta, query.tLimit};
    if (!solid->CheckCollision(out, local, size)) return false;
    out.point += location;
    return true;
}

void MObject::LoadPlacement(FILE* file) {
    Utility::ReadU32LE(file);  // reserved
    vec3 location;
    location.x = Utility::ReadFloatLE(file) - Model::WorldHalfSize;
    location.y = Utility::ReadFloatLE(file);
    location.z = Utility::ReadFloatLE(file) - Model::WorldHalfSize;
    int visualIndex = TableIndex(Utility::ReadU32LE(file));
    int solidIndex = TableIndex(Utility::ReadU32LE(file));
    SetLocation(location);
    visual = Model::GetGModel(visualIndex);
    solid = Model::GetSModel(solidIndex);
}

bool MObject::WritePlacement(FILE* file, const vec3& location, uint32_t visual, uint32_t solid) {
    return Utility::WriteU32LE(file, 0) == 4 && Utility::WriteFloatLE(file, location.x + Model::WorldHalfSize) == 4 &&
           Utility::WriteFloatLE(file, location.y) == 4 &&
           Utility::WriteFloatLE(file, location.z + Model::WorldHalfSize) == 4 && Utility::WriteU32LE(file, visual) == 4 &&
           Utility::WriteU32LE(file, solid) == 4;
}

void MOriented::Render(View& view, int clipFlags) {
    if (visual == nullptr) return;
    ::matrix worldToCamera = view.worldToCamera;
    glPushMatrix();
    Render::MultMatrix(matrix);
    matrix::Compose(view.worldToCamera, worldToCamera, matrix);
    visual->Render(view, clipFlags);
    glPopMatrix();
    view.worldToCamera = worldToCamera;
}

bool MOriented::CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]) {
    if (solid == nullptr) return false;
    CollisionQuery local = {matrix::InverseTransformPoint(matrix, query.start),
                            matrix::InverseTransformDirection(matrix, query.delta), query.tLimit};
    if (!solid->CheckCollision(out, local, size)) return false;
    out.point = matrix::TransformPoint(matrix, out.point);
    out.normal = matrix::TransformDirection(matrix, out.normal);
    return true;
}

void MOriented::LoadHeading(FILE* file) {
    float heading = Utility::ReadFloatLE(file) * DegreesToRadians;
    vec3 x = {cosf(heading), 0.0f, -sinf(heading)};
    matrix.R = matrix33::FromTwoColumns(x, YAxis);
}

bool MOriented::WriteHeading(FILE* file, float degrees) { return Utility::WriteFloatLE(file, degrees) == 4; }
