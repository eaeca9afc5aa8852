/*
 * Runs the screen on which a drop point is picked from a circling helicopter camera. Update turns
 * the input into a distance and an angle, places the camera from them and, on a click, casts a ray
 * along the direction that the last Render stored, so picking follows the picture the player sees.
 * Selecting passes the drop point to Drop, which places the boarder, gives the start to the game
 * and sets the helicopter flying; HeliCam::Update moves it from then on. The mode callbacks and
 * the plain accessors share one handler object, whose helicopter pointer is null outside a loaded
 * mountain.
 */
#include "game/HeliDrop.h"

#include <cmath>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/OGLTexture.h"
#include "core/Render.h"
#include "core/ScreenCapture.h"
#include "core/View.h"
#include "game/AttractMode.h"
#include "game/Game.h"
#include "game/Score.h"
#include "game/UserCamera.h"
#include "overlay/Image.h"
#include "terrain/Terrain.h"
#include "world/Dynamic.h"
#include "world/Model.h"

namespace HeliDrop {
namespace {

constexpr float Pi = 3.14159265f;
constexpr float TwoPi = 2.0f * Pi;
constexpr float MapCentre = 32767.0f;  // map coordinates less this are world coordinates
constexpr float Flat = 0.999f;         // of a ground normal's y
constexpr uint32_t White = 0xFFFFFFFF;
constexpr int DropRewinds = 3;

class HeliDropUI : public UI::ModeHandler {
public:
    void Open(int time) override;
    void Close() override {}
    void MountainLoaded() override;
    void MountainCleared() override;
    void Update(const InputSample& sample) override;
    void Render(View& view) override;
    void MenuAction(int item, int action, int time) override;

    float cursorX = 0.0f, cursorY = 0.0f;
    vec3 pickDirection = XAxis;
    bool dropPointValid = false;
    Render::Texture* cursorImage = nullptr;
    Render::Texture* markerImage = nullptr;
    HeliCam* heliCam = nullptr;
    vec3 dropPoint = ZeroVector;
    vec3 centre = {0.0f, 850.0f, 0.0f};
    float distance = StartDistance;
    float angle = -1.309f;

private:
    void PlaceHelicopter();
    void Drop(int time);
};

HeliDropUI handler;

vec3 Normalised(vec3 v) {
    vec3::Normalize(v);
    return v;
}

// Unit X looking along direction and Y the world up made perpendicular to it.
matrix33 AlongWithWorldUp(const vec3& direction) {
    // The direction must be neither zero nor vertical, since the inner cross product vanishes for
    // a vertical one. For a direction along X it gives X x Y = Z, then Z x X = Y, so level flight
    // keeps the world's own up.
    const vec3 x = Normalised(direction);
    const vec3 y = Normalised(vec3::Cross(vec3::Cross(x, YAxis), x));
    return matrix33::FromTwoColumns(x, y);
}

void FreeImage(Render::Texture*& image) {
    delete image;
    // Back to null so that LoadImage loads it again at the next Open.
    image = nullptr;
}

void LoadImage(Render::Texture*& image, const char* name) {
    if (image == nullptr) image = Render::NewTexture(name, true, false, false, false);
}

void DrawImage(Render::Texture* image, float x, float y) {
    if (image == nullptr) return;
    Image::Draw(static_cast<int>(x), static_cast<int>(y), image->GetWidth(), image->GetHeight(), image, 0, 0, White, 1.0f);
}

void RegisterHandler() { UI::RegisterModeHandler(UI::ModeHeliDrop, &handler); }

// Evaluated during static initialisation, which puts RegisterHandler on the game loop's list; the
// comma expression merely gives the constant a value to hold.
const bool registered = (GameLoop::RegisterInitFunction(RegisterHandler), true);

}  // namespace

void HeliCam::Update(const InputSample& sample) {
    if (!flying) return;
    const vec3 toGoal = goal - GetLocation();
    const float remaining = vec3::Magnitude(toGoal);
    const float step = FlightSpeed * sample.stepSeconds;
    // Landing exactly on the goal when it is within one step prevents overshooting and also a
    // division by a zero distance. With a step of 0.1 s the helicopter covers 30 units: from 100
    // units away it moves 30/100 of the way, from 25 it is set on the goal.
    SetLocation(remaining <= step ? goal : GetLocation() + toGoal * (step / remaining));
    // The distance is the one from before the move, so the frame that arrives from 25 units away
    // still looks along the way, and the next one turns to the resting heading.
    matrix.R = AlongWithWorldUp(remaining > FlightArrival ? toGoal : restingHeading);
}

void HeliDropUI::PlaceHelicopter() {
    if (heliCam == nullptr) return;
    const vec3 position = HelicopterPosition(centre, distance, angle);
    heliCam->matrix = ::matrix(LookingAt(position, centre), position);
}

void HeliDropUI::MountainLoaded() {
    if (heliCam == nullptr) {
        heliCam = new HeliCam;
        Model::AddDynamicObjectForPlayer(0, heliCam);
    }
    // The setting is in degrees and the angle in radians: 90 becomes about 1.571.
    angle = Config::GetFloat("HelicamDefaultAngle") * Pi / 180.0f;
}

void HeliDropUI::MountainCleared() {
    heliCam = nullptr;  // the object store frees it
    FreeImage(cursorImage);
    FreeImage(markerImage);
}

void HeliDropUI::Open(int) {
    if (UI::IsOpen()) {  // a window to load them into
        LoadImage(cursorImage, "mapcursor.psd");
        LoadImage(markerImage, "dropmarker.psd");
    }
    // A map coordinate of 32767 becomes world coordinate 0.
    centre.x = Config::GetFloat("HelicamCenterX") - MapCentre;
    centre.z = Config::GetFloat("HelicamCenterZ") - MapCentre;
    // Must follow x and z, because the height is asked for at this very point.
    centre.y = Terrain::GetHeight(centre);
    AttractMode::StopDemo();
    Game::SetRunTime(0);
    Game::SetScore(0);
    Game::SetRunTimerRunning(false);
    Config::SetInt("RewindsAllowed", DropRewinds);
    Game::SuspendBoarder(false);
    // Needs the centre set above; otherwise the camera would start out circling the earlier one.
    PlaceHelicopter();
    UserCamera::SetTarget(heliCam);
    UserCamera::SetMode(0);
    UserCamera::SetViewMode(1);
    // The boarder's own place is the first drop point, so confirming without a click drops there.
    // Without a boarder the earlier point stays.
    if (Game::GetBoarder() != nullptr) dropPoint = Game::GetBoarder()->GetLocation();
    dropPointValid = true;
    // A helicopter still flying from an earlier drop would go on toward its old goal and fight
    // with PlaceHelicopter.
    if (heliCam != nullptr) heliCam->flying = false;
}

void HeliDropUI::Update(const InputSample& sample) {
    const float dt = sample.stepSeconds;
    // Positive lean moves closer. From 2000, a lean of 1 held for one second would give 1350,
    // which is held at 1500.
    distance = std::fmin(std::fmax(distance - sample.state.lean * ZoomSpeed * dt, MinDistance), MaxDistance);
    angle -= TurnSpeed * sample.state.steer * dt;
    // One turn is added or taken off per update, which is enough for the small steps of steering:
    // -1.309 becomes about 4.974.
    if (angle < 0.0f) angle += TwoPi;
    if (angle > TwoPi) angle -= TwoPi;
    PlaceHelicopter();
    int buttons;
    UI::GetMouseInOverlay(&cursorX, &cursorY, &buttons);
    vec3 hit;
    // A ray that finds no ground leaves the drop point where it was.
    if ((buttons & 1) != 0 && heliCam != nullptr && Terrain::MarchRay(hit, heliCam->GetLocation(), pickDirection))
        dropPoint = hit;
}

void HeliDropUI::Render(View& view) {
    const int width = Render::GetScreenWidth(), height = Render::GetScreenHeight();
    float x, y;
    // The marker is shifted by half its size to sit centred on the projected point; a point behind
    // the camera draws nothing.
    if (dropPointValid && markerImage != nullptr && ProjectToOverlay(view, dropPoint, width, height, &x, &y))
        DrawImage(markerImage, x - 0.5f * markerImage->GetWidth(), y - 0.5f * markerImage->GetHeight());
    DrawImage(cursorImage, cursorX, cursorY);
    // Overlay units are scaled to screen pixels first: a cursor x of 320 on a screen 1280 pixels
    // wide is pixel 640. The result serves the next Update's ray.
    pickDirection = View::ScreenToDirection(view, cursorX * width / Render::OverlayWidth,
                                            cursorY * height / Render::OverlayHeight);
}

void HeliDropUI::MenuAction(int, int action, int time) {
    if (action == UI::ActionBack) UI::SetMode(UI::ModeMainMenu, time);
    if (action == UI::ActionSelect && dropPointValid) Drop(time);
}

void HeliDropUI::Drop(int time) {
    const vec3 heli = heliCam != nullptr ? heliCam->GetLocation() : centre;
    const vec3 facing = DropFacing(dropPoint, heli);
    const vec3 start = dropPoint + YAxis;
    // Two units along the facing and one up: a facing of (1, 0, 0) gives (2, 1, 0). The start lies
    // one unit above the drop point.
    const vec3 velocity = facing * 2.0f + YAxis;
    if (Game::GetBoarder() != nullptr) Game::GetBoarder()->Place(start, facing, velocity);
    Game::SetHeliDropStart(start, facing, velocity);
    if (heliCam != nullptr) {
        heliCam->goal = dropPoint;
        heliCam->flying = true;
    }
    Game::SetCurrentRun(-1);
    UI::SetMode(UI::ModeRunFlyover, time);
}

vec3 HelicopterPosition(const vec3& centre, float distance, float angle) {
    // The height grows linearly with the distance: 600 at 1500, about 771 at 2000 and 1800 at
    // 5000.
    const float rise = NearHeight + (FarHeight - NearHeight) * (distance - MinDistance) / (MaxDistance - MinDistance);
    vec3 position = {centre.x + distance * cosf(angle), centre.y + rise, centre.z + distance * sinf(angle)};
    // High ground under the helicopter can exceed the height worked out from the centre, so the
    // terrain at the position itself has the last word.
    position.y = std::fmax(position.y, Terrain::GetHeight(position) + LeastClearance);
    return position;
}

matrix33 LookingAt(const vec3& position, const vec3& centre) { return AlongWithWorldUp(centre - position); }

vec3 DropFacing(const vec3& point, const vec3& heli) {
    vec3 normal;
    Terrain::GetNormal(normal, point);
    if (normal.y > Flat) return Normalised({heli.x - point.x, 0.0f, heli.z - point.z});
    // A ground normal leans out from the slope, so its horizontal part points downhill: (0.6, 0.8,
    // 0) gives (1, 0, 0). On nearly level ground, within about 2.6 degrees, that part is too short
    // to give a meaningful direction, hence the case above.
    return Normalised({normal.x, 0.0f, normal.z});
}

bool ProjectToOverlay(const View& view, const vec3& point, int width, int height, float* x, float* y) {
    const vec3 p = matrix::TransformPoint(view.worldToCamera, point);
    // Keeps the divisions below from a zero depth and from mirroring points behind the camera; x
    // and y are left untouched then. For example, centreX 640, scaleX 800, p.x 100 and p.z 400
    // give pixel 440, which is 220 in the overlay of a 1280-pixel-wide screen.
    if (p.z <= 0.0f) return false;
    *x = (view.centreX - view.scaleX * p.x / p.z) * Render::OverlayWidth / static_cast<float>(width);
    *y = (view.centreY - view.scaleY * p.y / p.z) * Render::OverlayHeight / static_cast<float>(height);
    return true;
}

UI::ModeHandler& Handler() { return handler; }
float GetDistance() { return handler.distance; }
float GetAngle() { return handler.angle; }
const vec3& GetCentre() { return handler.centre; }
const vec3& GetDropPoint() { return handler.dropPoint; }
bool IsDropPointValid() { return handler.dropPointValid; }
void GetCursor(float* x, float* y) {
    *x = handler.cursorX;
    *y = handler.cursorY;
}
HeliCam* GetHeliCam() { return handler.heliCam; }

}  // namespace HeliDrop
