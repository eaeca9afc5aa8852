#pragma once
// The panoramic camera (mode 31): a free-flying inspection camera for the loaded mountain. A
// player idle in mode 0 enters it when "Camera" is set; Ctrl+F12 switches between it and the main
// menu. The keys steer it (Ctrl moves along the view, Shift pitches and rolls, both slide; the
// digits 1..9 set its speed, Space makes it five times faster, a held mouse button steers too),
// its marker shows whether the ground under the camera lies in the terrain's shadow (green) or
// not (red), and Ctrl+F1 shoots 30 frames circling the point under the marker into
// "<LumivarPath>/r00.ppm".."r29.ppm" (Ctrl+F2 circles without files). Back ends the program.

#include <cstdint>

#include "core/Geometry.h"
#include "game/UI.h"
#include "world/Object.h"

class bitmap32;
namespace Render {
class Texture;
}

namespace CameraUI {

constexpr int MarkerSize = 16;
constexpr int SequenceFrames = 30;
constexpr uint32_t ShadowedColour = 0xFF00FF00;  // ARGB: the sun ray meets the terrain
constexpr uint32_t SunlitColour = 0xFFFF0000;
constexpr vec3 StartPosition = {281.0f, 896.0f, -3028.0f};

class Camera : public MOriented {
public:
    Camera();
    ~Camera() override;
    void Update(const InputSample& sample) override;
    // Draws nothing; once per view it takes the pick ray, runs a sequence's step or queues the marker.
    void Render(View& view, int clipFlags) override;

    float markerX = 0.0f, markerY = 0.0f;  // 640 x 480 units
    Render::Texture* markerImage = nullptr;
    int speedStep = 4;
    vec3 pickRay = XAxis;
    uint32_t markerColour = SunlitColour;
    int sequenceKind = 0;  // 0 none, 1 shooting files, 2 circling without files
    int frameCounter = 0;
    vec3 pivot = ZeroVector, sweepAxis = XAxis;
    float sweepRadius = 0.0f;
    quaternion savedOrientation = quaternion::Identity();
    vec3 savedPosition = ZeroVector;

private:
    void Steer(const InputSample& sample);
    void StartSequence(const InputSample& sample);
    void ProbeShadow();
    void SequenceStep();

    int lastView = -1;
};

// The mode's handler.
UI::ModeHandler& Handler();
// The current mountain's camera; null while none is loaded.
Camera* GetCamera();

// Units a second at speed step 1..9, five times more with Space held.
float Speed(int step, bool space);
// The marker's 16 x 16 pixels (bitmap32: red in the top byte, alpha in the low one): white on
// both diagonals, black beside them, clear elsewhere.
void DrawMarker(bitmap32& image);

}  // namespace CameraUI
