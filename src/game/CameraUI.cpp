/*
 * Flies an inspection camera over the mountain and shoots short circling sequences with it. While
 * the mode is active, Camera::Update steers, may start a sequence and probes the sun's ray; Render
 * turns the marker into pickRay, which the next StartSequence uses, and then either steps the
 * sequence or draws the marker. The handler creates a camera per loaded mountain and hands it to
 * the object store, keeping a plain pointer. A sequence saves the camera's pose at its start and
 * restores it at its end.
 */
#include "game/CameraUI.h"

#include <cmath>
#include <cstdio>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/OGLTexture.h"
#include "core/ProgramState.h"
#include "core/Render.h"
#include "core/ScreenCapture.h"
#include "core/View.h"
#include "game/AttractMode.h"
#include "game/UserCamera.h"
#include "overlay/Image.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainMeshQuery.h"
#include "terrain/Weather.h"
#include "world/Model.h"

namespace CameraUI {
namespace {

constexpr float Pi = 3.14159265f;
constexpr float TurnRate = 1.2f;     // of the axes per second at full deflection
constexpr float MouseSteering = 200.0f;  // marker units a second for full deflection
constexpr float BaseSpeed = 100.0f;  // units a second at step 4
constexpr int BaseStep = 4;
constexpr float SpaceFactor = 5.0f;
constexpr float SkyPivot = 0.5f;  // ahead of the camera when the pick ray finds no ground
constexpr float SweepAngle = Pi / 6.0f;
constexpr uint32_t White = 0xFFFFFFFF, Black = 0x000000FF;  // bitmap32: RGBA

// Draws nothing; its radius keeps the camera in every view, so its drawing step runs.
class DummyVisual : public GModel {
public:
    DummyVisual() { radius = 100.0f; }
};

DummyVisual dummyVisual;

class CameraScreen : public UI::ModeHandler {
public:
    void Open(int) override {
        // Comes first because StopDemo also sets the camera's shot; the calls below then make this
        // camera the target.
        AttractMode::StopDemo();
        if (camera == nullptr) return;
        UserCamera::SetTarget(camera);
        UserCamera::SetMode(0);
        UserCamera::SetViewMode(1);
    }
    void Close() override {}
    void MountainLoaded() override {
        camera = new Camera;
        Model::AddDynamicObjectForPlayer(0, camera);
    }
    void MountainCleared() override { camera = nullptr; }  // the object store frees it
    void Update(const InputSample&) override {}
    void MenuAction(int, int action, int) override {
        if (action == UI::ActionBack) RequestQuit();
    }

    Camera* camera = nullptr;
};

CameraScreen handler;

// Takes a copy, as vec3::Normalize works in place.
vec3 Normalised(vec3 v) {
    vec3::Normalize(v);
    return v;
}

// The camera's up when it looks along x with the world up kept up.
vec3 UpFor(const vec3& x) { return Normalised(vec3::Cross(vec3::Cross(x, YAxis), x)); }

// Needs a unit vector: (3, 4, 0) without its part along (0, 1, 0) is (3, 0, 0).
vec3 WithoutComponent(const vec3& v, const vec3& unit) { return v - unit * vec3::Dot(v, unit); }

bool Held(const InputSample& sample, int button) { return sample.state.button[button] != 0; }

// The last digit 1..9 typed this tick, else 0.
int TypedDigit() {
    char keys[Input::TypedKeyCapacity + 1];
    int count = Input::GetTypedKeys(keys, sizeof keys);
    int digit = 0;
    for (int i = 0; i < count; ++i) {
        if (keys[i] >= '1' && keys[i] <= '9') digit = keys[i] - '0';
    }
    return digit;
}

// An empty setting counts as unset.
bool IsSet(const char* setting) {
    const char* text = Config::GetString(setting);
    return text != nullptr && text[0] != 0;
}

void RegisterHandler() { UI::RegisterModeHandler(UI::ModeCamera, &handler); }

const bool registered = (GameLoop::RegisterInitFunction(RegisterHandler), true);

}  // namespace

Camera::Camera() {
    const vec3 x = Normalised({-1.0f, 0.0f, 1.0f});
    matrix = ::matrix(matrix33::FromTwoColumns(x, YAxis), StartPosition);
    // A static object shared by the cameras, so the destructor leaves it alone and deletes just
    // the marker's texture.
    visual = &dummyVisual;
}

Camera::~Camera() { delete markerImage; }

void Camera::Update(const InputSample& sample) {
    // Checked before the mode test below, so the keys also work from outside the camera mode.
    if (Held(sample, ButtonCtrl) && Input::WasButtonPressed(ButtonF12) != 0) {
        UI::SetMode(UI::GetMode() == UI::ModeCamera ? UI::ModeMainMenu : UI::ModeCamera, sample.time);
    }
    if (UI::GetMode() != UI::ModeCamera) return;
    Steer(sample);
    StartSequence(sample);
    ProbeShadow();
}

void Camera::Steer(const InputSample& sample) {
    const int digit = TypedDigit();
    if (digit != 0) speedStep = digit;
    const float dt = sample.stepSeconds;
    const bool ctrl = Held(sample, ButtonCtrl), shift = Held(sample, ButtonShift);
    const float speed = Speed(speedStep, Held(sample, ButtonSpace));

    float lean = sample.state.lean, steer = sample.state.steer;
    const float rudder = sample.state.rudder;
    // Kept before the marker moves: a held button steers by the difference.
    const float lastX = markerX, lastY = markerY;
    int buttons;
    UI::GetMouseInOverlay(&markerX, &markerY, &buttons);
    // The division below needs dt above 0.
    if (buttons != 0 && dt > 0.0f) {
        const float dy = markerY - lastY;
        // Dividing by dt turns movement into a rate: at dt 0.02, 4 units give 4 / (200 * 0.02) =
        // 1, full deflection. The later multiplication by dt cancels it, so a drag has the same
        // effect at any tick length. With Ctrl the sign flips, as lean then slides the camera
        // instead of pitching it.
        lean += (ctrl ? -dy : dy) / (MouseSteering * dt);
        steer += (markerX - lastX) / (MouseSteering * dt);
    }

    const float k = TurnRate * dt;
    const vec3 X = matrix.R.X, Y = matrix.R.Y, Z = matrix.R.Z;
    vec3 x, z;
    if (ctrl && shift) {
        // Slides in the camera's own up and side directions and returns with the orientation
        // untouched.
        matrix.origin += (Y * lean + Z * steer) * (speed * dt);
        return;
    }
    if (ctrl) {
        matrix.origin += X * (lean * speed * dt);
        x = X + Z * (steer * k);
        z = Z - Y * (rudder * k);
    } else if (shift) {
        x = X - Y * (lean * k);
        z = Z - Y * (steer * k);
    } else {
        // Adding a small multiple of a perpendicular axis approximates a rotation by that many
        // radians; at dt 0.02 full deflection gives 1.2 * 0.02 = 0.024.
        x = X + Z * (steer * k) - Y * (lean * k);
        z = Z - Y * (rudder * k);
    }
    // The sums above are neither unit length nor quite perpendicular. Rebuilding y from z and x
    // each tick keeps these errors from piling up in the matrix.
    x = Normalised(x);
    const vec3 y = Normalised(vec3::Cross(z, x));
    matrix.R = matrix33::FromTwoColumns(x, y);
}

void Camera::StartSequence(const InputSample& sample) {
    const bool f1 = Input::WasButtonPressed(ButtonF1) != 0, f2 = Input::WasButtonPressed(ButtonF2) != 0;
    // A running sequence blocks a new one, which would overwrite the saved pose. LumivarPath must
    // be set for F2 too, though that kind writes no files.
    if (sequenceKind != 0 || !IsSet("LumivarPath") || !Held(sample, ButtonCtrl) || !(f1 || f2)) return;
    sequenceKind = f2 ? 2 : 1;
    frameCounter = 0;
    const vec3 position = GetLocation();
    vec3 pick;
    if (!Terrain::MarchRay(pick, position, pickRay)) pick = position + matrix.R.X * SkyPivot;
    const vec3 up = UpFor(matrix.R.X);
    // Dropping the part along up puts the pivot level with the camera in its own frame, so the
    // sweep stays in one plane. When no ground is found, d is simply 0.5 along the view.
    const vec3 d = WithoutComponent(pick - position, up);
    pivot = position + d;
    sweepRadius = vec3::Magnitude(d);
    sweepAxis = Normalised(WithoutComponent(pickRay, up));
    savedOrientation = quaternion::FromMatrix(matrix.R);
    savedPosition = position;
}

void Camera::ProbeShadow() {
    // Negated to point from the camera to the sun.
    vec3 towardSun = -*Weather::GetSunDirection();
    vec3::Normalize(towardSun);  // the ray's parameter is a distance only along a unit direction
    const float distance = TerrainMesh::CheckRay(GetLocation(), towardSun);
    Config::SetFloat("RayDistXX", distance);
    // A negative distance means that the ray met no terrain.
    markerColour = distance >= 0.0f ? ShadowedColour : SunlitColour;
}

void Camera::Render(View& view, int clipFlags) {
    if (view.viewCounter == lastView) return;  // the depth passes draw the objects twice
    lastView = view.viewCounter;
    const float width = static_cast<float>(Render::GetScreenWidth()), height = static_cast<float>(Render::GetScreenHeight());
    // Scales overlay units to pixels: on a screen 1280 wide, markerX 320 becomes 320 * 1280 / 640
    // = 640.
    pickRay = Normalised(View::ScreenToDirection(view, markerX * width / Render::OverlayWidth,
                                                 markerY * height / Render::OverlayHeight));
    MOriented::Render(view, clipFlags);
    // Stands before the mode test, so a started sequence runs to its end even if the mode changes,
    // and returns before the marker is drawn, which keeps it out of the frames.
    if (sequenceKind != 0) {
        SequenceStep();
        return;
    }
    if (UI::GetMode() != UI::ModeCamera) return;
    // Made at the first draw and kept until the camera is destroyed.
    if (markerImage == nullptr) {
        bitmap32 image(MarkerSize, MarkerSize);
        DrawMarker(image);
        markerImage = Render::NewTextureFromBitmap(&image, true, false, false, false);
    }
    Image::Draw(static_cast<int>(markerX - 0.5f * MarkerSize), static_cast<int>(markerY - 0.5f * MarkerSize), MarkerSize,
                MarkerSize, markerImage, 0, 0, markerColour, 1.0f);
}

void Camera::SequenceStep() {
    Console::Printf("LumivarMode = %d\n", sequenceKind);
    // Holds frameCounter too, so no pose is skipped while a file is pending.
    if (IsSet("SaveFramePPM")) return;  // the last frame is not written yet
    // The frame being drawn shows the pose set by the previous step, hence frameCounter - 1. Step
    // 0 has no such pose and asks for no file; steps 1 to 30 ask for r00 to r29.
    if (sequenceKind == 1 && frameCounter > 0) {
        char name[1024];
        snprintf(name, sizeof name, "%s/r%02d.ppm", Config::GetString("LumivarPath"), frameCounter - 1);
        Config::SetString("SaveFramePPM", name);
    }
    // Moves 1 degree a step over the 30 degree sweep: step 0 gives ((0 - 0.5) / 30 - 0.5) * 30 =
    // -15.5 degrees, step 1 gives -14.5.
    const float angle = ((static_cast<float>(frameCounter) - 0.5f) / SequenceFrames - 0.5f) * SweepAngle;
    const vec3 s = UpFor(sweepAxis);
    const vec3 r = vec3::RotateAboutAxis(sweepAxis, s, angle);
    // Backing off from the pivot along the view direction keeps the camera facing it at a constant
    // distance.
    matrix = ::matrix(matrix33::FromTwoColumns(r, s), pivot - r * sweepRadius);
    Console::Printf("%d, angle = %g\n", frameCounter, angle);
    // Steps 0 to 30 make 31 calls; the last one requests the final file and then puts the saved
    // pose back.
    if (++frameCounter <= SequenceFrames) return;
    sequenceKind = 0;
    matrix = ::matrix(quaternion::ToMatrix(savedOrientation), savedPosition);
}

// Each step multiplies the speed by e: step 4 gives 100, step 5 about 272, step 1 about 5.
float Speed(int step, bool space) {
    return BaseSpeed * expf(static_cast<float>(step - BaseStep)) * (space ? SpaceFactor : 1.0f);
}

// Expects an image at least MarkerSize on each side. Row 5 has white at 5 and 10 and black at 4,
// 6, 9 and 11. Near the centre the two bands overlap and white wins: row 7 is white at 7 and 8,
// black at 6 and 9.
void DrawMarker(bitmap32& image) {
    for (int r = 0; r < MarkerSize; ++r) {
        for (int c = 0; c < MarkerSize; ++c) {
            const bool diagonal = c == r || c == MarkerSize - 1 - r;
            const bool beside = c == r - 1 || c == r + 1 || c == MarkerSize - 2 - r || c == MarkerSize - r;
            image.pixels[r * image.width + c] = diagonal ? White : beside ? Black : 0;
        }
    }
}

UI::ModeHandler& Handler() { return handler; }
Camera* GetCamera() { return handler.camera; }

}  // namespace CameraUI
