#pragma once
// The player camera: one world object per mountain that the frame renders from, following a
// target object. The camera mode says where it goes (0 at the target, 1 following at the
// placement offset, 2 holding still, 5 flying over to the placement point; others at the target
// above the ground), the view mode where it looks (1 with the target's own axes, 2 out of the
// target's eyes, others at the target with world up). Shots orbit the target or watch it pass,
// for the demo and playback. The modes, parameters and shot outlast a mountain; the target does
// not.

#include "core/Geometry.h"
#include "world/Object.h"

class MDynamic;

namespace UserCamera {

// The camera object: its update is the camera's tick. It never takes an axis it cannot
// normalise (a target straight above it, or at it): it keeps the axes it had.
class CameraObject : public MOriented {
public:
    void Update(const InputSample& sample) override;
};

// The target (null: the camera stays as it is); a moving target's velocity steers the chase.
void SetTarget(MOriented* target);
MOriented* GetTarget();
void SetMode(int mode);
int GetMode();
void SetViewMode(int mode);
int GetViewMode();
// Where modes 1 and 5 go: offset in the target's frame, then along its horizontal motion, ahead
// along its horizontal facing, side along x, height up; angle (radians) turns these about the
// vertical.
void SetParameters(const vec3& offset, float along, float ahead, float side, float height, float angle);

// Starts a shot: 1 a close orbit, 2 a wide orbit, 3 a fly-by from beside the boarder, any other
// the target's own view (mode 0, view 1). Random numbers through Utility.
void SetShot(int kind);
// A shot of kind 1, 2, 2, 3, 3 or 3 at random.
void SetRandomShot();
// Advances an orbit or fly-by by one tick (the game's update).
void UpdateShot(const InputSample& sample);

// The mountain's camera object; null while none is loaded.
CameraObject* GetCameraObject();

// Per mountain (registered with the game's function lists): a new camera object at the origin
// among player 0's moving objects, rendered from; at the unload, target and object forgotten.
void CreateForMountain();
void ForgetForMountain();

}  // namespace UserCamera
