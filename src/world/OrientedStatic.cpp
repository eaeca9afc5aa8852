#include "world/OrientedStatic.h"

#include <memory>

#include "core/GameLoop.h"
#include "core/Utility.h"
#include "world/Model.h"

namespace {

void RegisterOrientedStaticLoader() { Model::AddObjectLoader(ObjectType::OrientedStatic, OrientedStatic::Load); }
const bool loaderRegistered = (GameLoop::RegisterInitFunction(RegisterOrientedStaticLoader), true);

}  // namespace

void OrientedStatic::Load(FILE* file, const char*) {
    auto object = std::make_unique<OrientedStatic>();
    object->LoadPlacement(file);
    object->LoadHeading(file);
    if (Utility::ReadPastEnd(file)) return;
    Model::AddStaticObject(object.release());
}

bool OrientedStatic::Write(FILE* file, const vec3& location, uint32_t visual, uint32_t solid, float headingDegrees) {
    return Model::WriteObjectType(file, ObjectType::OrientedStatic) && WritePlacement(file, location, visual, solid) &&
           WriteHeading(file, headingDegrees);
}
