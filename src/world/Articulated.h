#pragma once
// What the boarder asks of its figure, a visual model made of posed parts. The physics, the
// board placement and the drawing reach it as a GArticulated (a boarder whose visual is of
// another class has no figure); the shadow pass and the grabs as a BoarderModel. StickMan
// (world/StickMan.h) is the one figure there is.
//
// Positions are in the figure's model frame: y up, the board along x at yaw 0, the figure facing
// +z; every point the figure reports is taken from its centre of mass.

#include "core/Geometry.h"
#include "world/Object.h"

class bitmap32;

class GArticulated : public GModel {
public:
    // Stores the pose parameter of that index; an index of 25 or more (a negative one taken as
    // unsigned) is ignored.
    virtual void SetPose(unsigned index, float value) = 0;
    // For the physics: offset = −(centre of mass), the inverse of the mass and of the inertia
    // about the centre of mass, in the model frame.
    virtual void GetMassProperties(vec3& offset, float& inverseMass, matrix33& inverseInertia) const = 0;
    // −(centre of mass) of the posed figure: the figure is drawn shifted by it.
    virtual void GetOffset(vec3& offset) const = 0;
};

class BoarderModel : public GArticulated {
public:
    // Hand 0 is the left hand, any other value the right one.
    virtual vec3 GetHandPosition(int hand) const = 0;
    // Paints the silhouette seen along light (a unit direction) with up (unit, perpendicular to
    // light) upward into image, which covers size × size units about the centre of mass; every
    // other pixel becomes 0. Without boardLoose only the board's half on the +side of its axis
    // shows, and no feet.
    virtual void RenderShadow(bitmap32& image, const vec3& light, const vec3& up, bool boardLoose, float size) const = 0;
};
