#pragma once
// The heli-drop (mode 29): the player looks down on the mountain from a helicopter camera that
// circles a centre point ("HelicamCenterX", "HelicamCenterZ" in map coordinates), zooms with the
// lean and turns with the steering, points with the mouse (the left button drops the marker on
// the ground under the cursor) and confirms: the boarder is placed on that spot facing downhill
// (toward the helicopter on flat ground) and the game goes on with the heli-drop run's (-1)
// introduction. Back returns to the main menu.

#include "core/Geometry.h"
#include "game/UI.h"
#include "world/Object.h"

struct View;

namespace HeliDrop {

constexpr float NearHeight = 600.0f, FarHeight = 1800.0f;  // above the centre's ground
constexpr float MinDistance = 1500.0f, MaxDistance = 5000.0f, StartDistance = 2000.0f;
constexpr float ZoomSpeed = 650.0f;  // units a second at full lean
constexpr float TurnSpeed = 0.35f;   // radians a second at full steering
constexpr float LeastClearance = 50.0f;
constexpr float FlightSpeed = 300.0f;  // of the helicopter toward the drop point
constexpr float FlightArrival = 10.0f;

// The helicopter camera: while flying it moves toward its goal, looking along its way until it
// is close, then along its resting heading.
class HeliCam : public MOriented {
public:
    void Update(const InputSample& sample) override;

    bool flying = false;
    vec3 goal = ZeroVector;
    vec3 restingHeading = XAxis;
};

// The mode's handler.
UI::ModeHandler& Handler();

// Where the helicopter is for distance and angle about centre, above the ground's 50 units.
vec3 HelicopterPosition(const vec3& centre, float distance, float angle);
// The helicopter's axes at position looking at the centre, world up kept up.
matrix33 LookingAt(const vec3& position, const vec3& centre);
// The facing of a boarder dropped at point, seen from the helicopter at heli: downhill, or toward
// the helicopter on flat ground.
vec3 DropFacing(const vec3& point, const vec3& heli);
// The world point in the 640 x 480 overlay space of a screen of width x height pixels; false for
// a point at or behind the camera (it has no place on the screen).
bool ProjectToOverlay(const View& view, const vec3& point, int width, int height, float* x, float* y);

// What the handler holds, for tests: the helicopter's distance and angle, the centre, the drop
// point and whether it is valid, the cursor, and the helicopter (null before a mountain).
float GetDistance();
float GetAngle();
const vec3& GetCentre();
const vec3& GetDropPoint();
bool IsDropPointValid();
void GetCursor(float* x, float* y);
HeliCam* GetHeliCam();

}  // namespace HeliDrop
