#pragma once
// The object model. Every thing that stands or moves in the world is an MObject with at most one
// visual model (GModel: how it is drawn) and one solid (SModel: what it collides with). Models
// belong to the object store's tables (world/Model.h) and are shared by the objects that point at
// them; an object belongs to the store from the moment it is linked into it until Model::Clear.
// MOriented adds a placement matrix; MDynamic (world/Dynamic.h) velocities and the per-tick sweep.
// Collisions are asked as a moving vertical cylinder (a CollisionQuery with a size {full height,
// radius}) and answered as a Contact.

#include <cstdint>
#include <cstdio>

#include "core/Geometry.h"

struct InputSample;
struct View;

// A vertical cylinder's sweep: its centre at parameter t is start + t * delta. Contacts past
// tLimit are not wanted.
struct CollisionQuery {
    vec3 start;
    vec3 delta;
    float tLimit;
};

// The first touch of a sweep, with parameters in units of the query's delta.
struct Contact {
    float tEnter;  // 0 when the sweep starts inside
    float tExit;   // where the sweep leaves the shape
    vec3 point;    // start + tEnter * delta, in the caller's frame
    vec3 normal;   // unit, pointing away from the solid, in the caller's frame
};

// The kind of an object record in the mountain file; it selects the record's loader.
using ObjectTypeId = uint32_t;
namespace ObjectType {
constexpr ObjectTypeId Tree = 1;
constexpr ObjectTypeId StartLocation = 2;
constexpr ObjectTypeId FinishLine = 3;
constexpr ObjectTypeId OrientedStatic = 4;
constexpr ObjectTypeId Boarder = 6;
constexpr ObjectTypeId LiftBase = 7;
constexpr ObjectTypeId LiftSupport = 8;
constexpr ObjectTypeId LiftTop = 9;
constexpr ObjectTypeId Limit = 20;  // every id is below it
}  // namespace ObjectType

// A visual model.
class GModel {
public:
    GModel() = default;
    virtual ~GModel() = default;
    GModel(const GModel&) = delete;
    GModel& operator=(const GModel&) = delete;

    // Draws the model: the GL modelview matrix and view.worldToCamera are the model-to-camera
    // transform; clipFlags are the frustum planes (View's mask) it is known to lie inside.
    virtual void Render(View& /*view*/, int /*clipFlags*/) {}

    float radius = 0.0f;  // bounding sphere about the model's origin; the loader sets it
};

// A solid model: a collision shape in its object's frame.
class SModel {
public:
    SModel() = default;
    virtual ~SModel() = default;
    SModel(const SModel&) = delete;
    SModel& operator=(const SModel&) = delete;

    // The first contact of the query (given in the solid's frame) with the shape; false for none.
    virtual bool CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]) const = 0;

    float radius = 0.0f;  // bounding radius about the origin, for filing the object in the store
};

class MObject {
public:
    MObject() = default;
    virtual ~MObject() = default;
    MObject(const MObject&) = delete;
    MObject& operator=(const MObject&) = delete;

    virtual const vec3& GetLocation() const = 0;
    virtual void SetLocation(const vec3& location) = 0;
    // One tick of behaviour; the store calls it for moving objects only.
    virtual void Update(const InputSample& sample) = 0;
    // Draws the visual (if any) at the location, without turning it.
    virtual void Render(View& view, int clipFlags);
    // The solid (if any) at the location, without turning it: the query goes in shifted by the
    // location and the contact point comes back shifted again.
    virtual bool CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]);
    // Puts the object at a run's start.
    virtual void Place(const vec3& /*location*/, const vec3& /*direction*/, const vec3& /*velocity*/) {}

    // Reads the placement part that most object records open with: a reserved word, the
    // location in file coordinates (world + 32768 in x and z) and the visual and solid indices
    // into the store's tables (0 or out of range: none). The caller checks ReadPastEnd.
    void LoadPlacement(FILE* file);
    // Writes a placement part that LoadPlacement reads back as location, visual and solid.
    static bool WritePlacement(FILE* file, const vec3& location, uint32_t visual, uint32_t solid);

    // The links of the one store list that holds the object; null when unlinked.
    MObject* next = nullptr;
    MObject* prev = nullptr;
    GModel* visual = nullptr;
    SModel* solid = nullptr;
};

class MOriented : public virtual MObject {
public:
    const vec3& GetLocation() const override { return matrix.origin; }
    void SetLocation(const vec3& location) override { matrix.origin = location; }
    // The visual in the object's frame: the matrix multiplied onto GL's and the view's transform.
    void Render(View& view, int clipFlags) override;
    // The query taken into the object's frame and the contact point and normal back out of it.
    bool CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]) override;

    // Reads a heading in degrees (one float) and turns the object to it about the y axis:
    // X = (cos h, 0, -sin h), Y = (0, 1, 0), Z = X x Y. The caller checks ReadPastEnd.
    void LoadHeading(FILE* file);
    static bool WriteHeading(FILE* file, float degrees);

    // Columns: the object's X, Y and Z axes in the world; origin: its location.
    ::matrix matrix = ::matrix::Identity();
};
