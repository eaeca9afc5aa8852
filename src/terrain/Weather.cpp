/*
 * Draws what surrounds the camera: a coloured sky dome, up to two scrolling cloud canopies and a
 * cube of falling snow. It also keeps the sun direction and the fog values for its callers. Open
 * registers two Lua commands, runs the reset through one of them and builds the dome; RenderSky
 * calls Open itself when that has not happened. UpdateClouds moves the clouds and gathers the
 * ticks that RenderSnow later spends on the falling flakes.
 */
#include "terrain/Weather.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/OGLTexture.h"
#include "core/Psd.h"
#include "core/RenderState.h"
#include "core/Utility.h"
#include "core/View.h"
#include "formats/Assert.h"

namespace Weather {
namespace {

constexpr float RadiansPerDegree = 0.017453294f;
const char DefaultSkyImage[] = "skydome.psd";
const char ResetText[] = "weather_reset('skydome.psd')";

// --- The sun -------------------------------------------------------------------------------

vec3 sunDirection = {-2.0f, -2.0f, 1.0f};

// --- The sky ---------------------------------------------------------------------------------

constexpr float ByteToUnit = 0.003921569f;
constexpr float InitialFogDistance = 25000.0f;
// One ring for each sky colour, so a ring number also indexes skyColours.
constexpr int DomeRings = SkyColourCount;
constexpr int RingVertices = 12;
constexpr float RingStep = 0.0872665f;  // 5 degrees of elevation
constexpr float BearingStep = 0.5235988f;  // 30 degrees
constexpr float DomeHeight = 6000.0f;
// How much of the far plane's distance the dome may reach, so no part of it is clipped.
constexpr float DomeFit = 0.98f;

float skyColours[SkyColourCount][4] = {
    {206 / 255.0f, 226 / 255.0f, 227 / 255.0f, 1}, {161 / 255.0f, 187 / 255.0f, 200 / 255.0f, 1},
    {118 / 255.0f, 142 / 255.0f, 185 / 255.0f, 1}, {72 / 255.0f, 116 / 255.0f, 161 / 255.0f, 1},
    {66 / 255.0f, 101 / 255.0f, 155 / 255.0f, 1},
};
float fogDistance = InitialFogDistance;
vec3 dome[DomeRings][RingVertices];
bool opened = false;

// --- The clouds ------------------------------------------------------------------------------

constexpr int CloudLayers = 2;
constexpr int CloudGrid = 10;  // vertices a side
constexpr float CanopyHalfSize = 25000.0f;
// The higher layer comes first because the layers are blended in this order, far to near for a
// viewer below them.
constexpr float CanopyHeights[CloudLayers] = {4000.0f, 2000.0f};
constexpr float SpeedScale = 0.00002f;  // texture copies per unit: 1 / 50000

struct CloudLayer {
    float u, v;            // texture offset, 0..1
    float repeat;          // texture copies across the canopy
    const char* repeatName;
    const char* speedXName;
    const char* speedZName;
};
CloudLayer clouds[CloudLayers] = {
    {0, 0, 3, "Cloud0UVRepeat", "Cloud0XSpeed", "Cloud0ZSpeed"},
    {0, 0, 4, "Cloud1UVRepeat", "Cloud1XSpeed", "Cloud1ZSpeed"},
};
std::unique_ptr<Render::Texture> cloudTexture;
// Milliseconds of ticks since the snow last moved; wide, as nothing consumes it while no snow falls.
long long cloudClock = 0;

// --- The snow --------------------------------------------------------------------------------

constexpr float FlakeCubeHalf = SnowCubeSide * 0.5f;
// A top half of 32768 places a flake at the middle of the cube's side.
constexpr float FixedToUnits = SnowCubeSide / 65536.0f;  // of a coordinate's top 16 bits
constexpr float InitialFlakeSize = 0.04f;
constexpr float CentimetresToUnits = 0.01f;
const vec3 FallVelocity = {0.0f, -1.0f, 0.0f};

// 16.16 fixed point within the cube; only the top 16 bits place the flake.
struct Flake {
    // The full 32-bit range is one cube side, so unsigned overflow carries a flake out of one face
    // and in at the opposite one.
    uint32_t coordinate[3];
};
std::vector<Flake> flakes;
std::unique_ptr<Render::Texture> flakeTexture;
float flakeWidth = InitialFlakeSize, flakeHeight = InitialFlakeSize;
vec3 lastCamera = ZeroVector;
// While false, the next RenderSnow builds the flakes again, even if a reset has already built
// them.
bool flakesBuiltByRenderer = false;
TriangleCounter triangleCounter = nullptr;

// --- Sky colours -------------------------------------------------------------------------------

// The sky colours from the top row of the image; a missing one keeps them. The visibility is
// taken either way.
void LoadSkyColours(const char* image) {
    fogDistance = Config::GetFloat("FogDistance");
    if (!Utility::IsPlainName(image)) {
        Console::Printf("Sky image '%s' is not a plain file name.", image);
        return;
    }
    std::unique_ptr<bitmap32> bitmap(LoadPSD(image));
    if (bitmap == nullptr) return;
    // A narrow image repeats its last pixel: with a width of 3, colours 0 to 2 use their own
    // pixels and the later ones use pixel 2.
    const int n = std::min(bitmap->width, SkyColourCount);
    for (int k = 0; k < SkyColourCount; ++k) {
        const uint32_t pixel = bitmap->pixels[std::min(k, n - 1)];
        // Red is in the top byte; the low byte is ignored and the colour kept opaque.
        skyColours[k][0] = static_cast<float>(pixel >> 24) * ByteToUnit;
        skyColours[k][1] = static_cast<float>((pixel >> 16) & 0xFF) * ByteToUnit;
        skyColours[k][2] = static_cast<float>((pixel >> 8) & 0xFF) * ByteToUnit;
        skyColours[k][3] = 1.0f;
    }
}

// Positions are relative to the dome's centre and depend on constants alone, so they need no
// update when the camera moves. Ring 4 stands at 4 * 5 = 20 degrees, which puts it 6000 * sin 20 =
// 2052 units up.
void ComputeDome() {
    for (int r = 0; r < DomeRings; ++r) {
        const float elevation = static_cast<float>(r) * RingStep;
        for (int j = 0; j < RingVertices; ++j) {
            // each ring turned half a step against the one below
            const float bearing = (static_cast<float>(j) + static_cast<float>(r) * 0.5f) * BearingStep;
            dome[r][j] = {DomeRadius * cosf(elevation) * cosf(bearing), DomeHeight * sinf(elevation),
                          -DomeRadius * cosf(elevation) * sinf(bearing)};
        }
    }
}

// --- Flakes ----------------------------------------------------------------------------------

// The flakes for "SnowDensity" with the snowflake image's size and texture; none below one flake.
// A missing image leaves no flakes.
void RebuildFlakes() {
    const float density = Config::GetFloat("SnowDensity");
    const float wanted = density * SnowCubeSide * SnowCubeSide * SnowCubeSide;
    // The limits are compared as floats before the cast, so a huge density gives MaxFlakes, and a
    // NaN, failing both tests, gives 0.
    const int count = wanted >= static_cast<float>(MaxFlakes) ? MaxFlakes : wanted >= 1.0f ? static_cast<int>(wanted) : 0;
    flakes.clear();
    flakes.shrink_to_fit();
    if (count < 1) return;
    // LoadPSD gets the size in hundredths of a unit, so 0.04 goes in as 4; a value it leaves alone
    // comes back unchanged below.
    float width = flakeWidth / CentimetresToUnits, height = flakeHeight / CentimetresToUnits;
    std::unique_ptr<bitmap32> image(LoadPSD("snowflake.psd", &width, &height));
    if (image == nullptr) throw Error("Can't open snowflake.psd");
    flakes.resize(static_cast<size_t>(count));
    for (Flake& flake : flakes) {
        // The shift turns the low 15 bits of rand() into the top 15 bits of the coordinate: 16384
        // becomes 2^31, half the side.
        for (uint32_t& c : flake.coordinate) c = static_cast<uint32_t>(rand()) << 17;
    }
    flakeWidth = width * CentimetresToUnits;
    flakeHeight = height * CentimetresToUnits;
    if (flakeTexture == nullptr) flakeTexture.reset(Render::NewTextureFromBitmap(image.get(), true, true, false, false));
    else flakeTexture->Update(*image);
}

// Moves every flake by the camera's movement against the world and the fall since the last
// advance, one constant per axis in fixed point, wrapping within the cube.
void AdvanceFlakes(const vec3& camera) {
    // The gathered ticks are spent here and the clock zeroed, so the same time is not applied
    // twice.
    const float seconds = static_cast<float>(cloudClock) * 0.001f * GameLoop::GetTimeScale();
    cloudClock = 0;
    // The cube travels with the camera, so taking off the camera's movement leaves the flakes
    // fixed in the world apart from their fall. The result is in cube sides.
    const vec3 moved = (lastCamera - camera + FallVelocity * seconds) * (1.0f / SnowCubeSide);
    lastCamera = camera;
    const float parts[3] = {moved.x, moved.y, moved.z};
    uint32_t step[3];
    for (int axis = 0; axis < 3; ++axis) {
        // Whole cube sides make no difference, so a backward move becomes a forward one: -0.25
        // gives 0.75, stored as 49152 << 16, and the wrap makes that a quarter side back. A
        // fraction that rounds up to 1 shifts out to 0, which is no move.
        float fraction = parts[axis] - floorf(parts[axis]);
        if (!(fraction >= 0.0f && fraction <= 1.0f)) fraction = 0.0f;  // not a number: no move
        step[axis] = static_cast<uint32_t>(fraction * 65536.0f) << 16;
    }
    for (Flake& flake : flakes) {
        for (int axis = 0; axis < 3; ++axis) flake.coordinate[axis] += step[axis];
    }
}

void DrawFlakes(const View& view) {
    // The camera's axes are turned into world directions once, so the quads face the viewer and
    // share the same corner offsets.
    const vec3 right = matrix::InverseTransformDirection(view.worldToCamera, {-flakeHeight, 0, 0});
    const vec3 up = matrix::InverseTransformDirection(view.worldToCamera, {0, flakeWidth, 0});
    glBegin(GL_QUADS);
    for (const Flake& flake : flakes) {
        const vec3 p = {static_cast<float>(flake.coordinate[0] >> 16) * FixedToUnits,
                        static_cast<float>(flake.coordinate[1] >> 16) * FixedToUnits,
                        static_cast<float>(flake.coordinate[2] >> 16) * FixedToUnits};
        glTexCoord2f(0, 1);
        glVertex3f(p.x, p.y, p.z);
        glTexCoord2f(1, 1);
        glVertex3f(p.x + right.x, p.y + right.y, p.z + right.z);
        glTexCoord2f(1, 0);
        glVertex3f(p.x + right.x + up.x, p.y + right.y + up.y, p.z + right.z + up.z);
        glTexCoord2f(0, 0);
        glVertex3f(p.x + up.x, p.y + up.y, p.z + up.z);
    }
    glEnd();
}

// --- Drawing the sky ---------------------------------------------------------------------------

void DrawRingFan(int ring) {
    // A ring lies in one horizontal plane, so a fan from its first vertex fills it; DrawDome
    // closes the bottom and the top this way.
    glColor4fv(skyColours[ring]);
    glBegin(GL_TRIANGLE_FAN);
    for (const vec3& v : dome[ring]) glVertex3f(v.x, v.y, v.z);
    glEnd();
}

// The dome about the camera: its centre half the camera's height below it, the whole scaled
// about the camera so its farthest point stays inside the far plane (a scaled dome looks the same
// from there).
void DrawDome(const View& view) {
    const vec3& camera = view.cameraPosition;
    // The dome's centre is shifted by half the camera's height, so that shift is added to the
    // radius. A far plane at half this reach gives a scale of 0.49.
    const float reach = DomeRadius + 0.5f * fabsf(camera.y);
    const float scale = std::min(1.0f, DomeFit * view.zFar / reach);
    // Vertices pass the transforms from last to first: lowered, scaled, then moved to the camera.
    // With the camera at height 1000 and a scale of 1, the dome's centre lands at 1000 - 500 =
    // 500.
    glPushMatrix();
    glTranslatef(camera.x, camera.y, camera.z);
    glScalef(scale, scale, scale);
    glTranslatef(0.0f, -0.5f * camera.y, 0.0f);
    DrawRingFan(0);
    for (int r = 0; r + 1 < DomeRings; ++r) {
        glBegin(GL_TRIANGLE_STRIP);
        // One step past the last vertex, taken modulo the ring, closes the band.
        for (int j = 0; j <= RingVertices; ++j) {
            const vec3& low = dome[r][j % RingVertices];
            const vec3& high = dome[r + 1][j % RingVertices];
            glColor4fv(skyColours[r]);
            glVertex3f(low.x, low.y, low.z);
            glColor4fv(skyColours[r + 1]);
            glVertex3f(high.x, high.y, high.z);
        }
        glEnd();
    }
    DrawRingFan(DomeRings - 1);
    glPopMatrix();
}

// Ten vertices a side make 9 strips, with u and w running from -1 to 1. The height falls with the
// squared distance from the middle: for a base of 500 and a height of 4000, the middle of a side
// is at 500 and a corner at 500 - 4000 = -3500.
void DrawCanopy(const CloudLayer& layer, float baseHeight, float height) {
    const float step = 2.0f / static_cast<float>(CloudGrid - 1);
    const float texStep = layer.repeat / static_cast<float>(CloudGrid - 1);
    for (int b = 0; b + 1 < CloudGrid; ++b) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int a = 0; a < CloudGrid; ++a) {
            for (int row = b; row <= b + 1; ++row) {
                const float u = static_cast<float>(a) * step - 1.0f, w = static_cast<float>(row) * step - 1.0f;
                glTexCoord2f(texStep * static_cast<float>(a) + layer.u, texStep * static_cast<float>(row) + layer.v);
                glVertex3f(u * CanopyHalfSize, baseHeight + height * (1.0f - u * u - w * w), w * CanopyHalfSize);
            }
        }
        glEnd();
    }
}

void DrawClouds(const View& view, int layers) {
    if (cloudTexture == nullptr) cloudTexture.reset(Render::NewTexture("cloud0.psd", true, true, true, false));
    Render::SetTexture(cloudTexture.get());
    Render::DisableAlphaTest();
    Render::ApplyState();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    // The same level as the centre of the unscaled dome, so clouds and dome shift together as the
    // camera climbs.
    const float base = view.cameraPosition.y * 0.5f;
    for (int layer = 0; layer < std::min(layers, CloudLayers); ++layer) DrawCanopy(clouds[layer], base, CanopyHeights[layer]);
    glDisable(GL_BLEND);
}

// Moves a texture offset on, wrapped into 0..1.
void Scroll(float* offset, float amount) {
    *offset += amount;
    // One correction is enough while a call moves the offset by no more than one copy.
    if (*offset < 0.0f) *offset += 1.0f;
    if (*offset > 1.0f) *offset -= 1.0f;
}

int RecalcSunDirectionFromLua() {
    RecalcSunDirection();
    return 0;
}

// weather_reset ([image]): the sky colours and the visibility, then the flakes.
int ResetFromLua() {
    // An explicit nil counts as no argument and picks the default image.
    const bool named = Lua::ArgCount() >= 1 && Lua::TypeOf(1) != Lua::Type::Nil;
    LoadSkyColours(named ? Lua::CheckString(1) : DefaultSkyImage);
    RebuildFlakes();
    return 0;
}

}  // namespace

// The commands must be registered before ResetText runs, as it calls one of them. The opened flag
// is set last, so if a step throws, the next RenderSky opens again.
void Open() {
    Lua::Register("weather_reset", ResetFromLua);
    Lua::Register("weather_recalc_sun_direction", RecalcSunDirectionFromLua);
    RecalcSunDirection();
    Lua::DoString(ResetText);
    ComputeDome();
    opened = true;
}

// Sky colours, visibility, cloud offsets and the clock keep their values; the textures are loaded
// again when next needed.
void Close() {
    opened = false;
    flakes.clear();
    flakes.shrink_to_fit();
    flakesBuiltByRenderer = false;
    flakeTexture.reset();
    cloudTexture.reset();
}

// Goes through Lua, so it relies on the command that Open registers.
void Reset() { Lua::DoString(ResetText); }

// Points to the stored vector, so a holder sees later recalculations.
const vec3* GetSunDirection() { return &sunDirection; }

// Tilting XAxis comes before turning about YAxis, so SunTheta changes the bearing and leaves the
// elevation alone. The sign is flipped at the end: with both angles 0 the direction is the
// opposite of XAxis.
void RecalcSunDirection() {
    const vec3 raised = vec3::RotateAboutAxis(XAxis, ZAxis, Config::GetFloat("SunPhi") * RadiansPerDegree);
    vec3 turned = vec3::RotateAboutAxis(raised, YAxis, Config::GetFloat("SunTheta") * RadiansPerDegree);
    vec3::Normalize(turned);
    sunDirection = -turned;
}

// The lowest ring's colour, which lets fogged distance blend into the sky at the horizon. The four
// floats are overwritten in place when the colours are reloaded.
const float* GetFogColor() { return skyColours[0]; }

float GetFogDistance() { return fogDistance; }

void UpdateClouds(const InputSample& sample) {
    // Unscaled ticks, because AdvanceFlakes applies the time scale when it spends them.
    cloudClock += sample.step;
    const float elapsed = sample.stepSeconds * GameLoop::GetTimeScale();
    for (CloudLayer& layer : clouds) {
        layer.repeat = Config::GetFloat(layer.repeatName);
        // The factor repeat makes the speeds world units a second whatever the tiling: 3 copies
        // and a speed of 1000 give 3 * 0.00002 * 1000 = 0.06 copies a second, and a copy is 50000
        // / 3 units wide, so 1000 units.
        const float speedU = layer.repeat * SpeedScale * Config::GetFloat(layer.speedXName);
        const float speedV = layer.repeat * SpeedScale * Config::GetFloat(layer.speedZName);
        Scroll(&layer.u, elapsed * speedU);
        Scroll(&layer.v, elapsed * speedV);
    }
}

void GetCloudOffset(int layer, float* u, float* v) {
    KESTRUNE_ASSERT(layer >= 0 && layer < CloudLayers, "cloud layers are 0 and 1");
    *u = clouds[layer].u;
    *v = clouds[layer].v;
}

void RenderSky(const View& view) {
    if (!opened) Open();
    if (Config::GetBool("F4Pressed")) LoadSkyColours(DefaultSkyImage);
    Render::DisableZBuffer();
    Render::DisableAdditiveBlend();
    Render::SetTexture(nullptr);
    Render::ApplyState();
    // Without depth writes, things drawn later cover the sky however far away they are.
    glDepthMask(GL_FALSE);
    DrawDome(view);
    // Turned on after the dome has been drawn, so it acts on the clouds, and left on at return.
    if (Config::GetBool("Fog")) glEnable(GL_FOG);
    const int layers = Config::GetInt("Clouds");
    if (layers > 0) DrawClouds(view, layers);
    Render::EnableZBuffer();
    Render::ApplyState();
    glDepthMask(GL_TRUE);
}

void RenderSnow(const View& view, bool advance) {
    if (!flakesBuiltByRenderer || Config::GetBool("F4Pressed")) {
        RebuildFlakes();
        flakesBuiltByRenderer = true;
    }
    // Ticks go on adding up while no snow is drawn; the next advance takes them in one step, which
    // the wrap folds back into the cube.
    if (flakes.empty() || !Config::GetBool("Snowfall")) return;
    const vec3& camera = view.cameraPosition;
    // With advance false the flakes keep their places in the cube, so a further view of the same
    // moment does not move them again.
    if (advance) AdvanceFlakes(camera);
    glPushMatrix();
    glTranslatef(camera.x - FlakeCubeHalf, camera.y - FlakeCubeHalf, camera.z - FlakeCubeHalf);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    Render::SetTexture(flakeTexture.get());
    Render::DisableAlphaTest();
    Render::EnableZBuffer();
    Render::DisableAdditiveBlend();
    Render::ApplyState();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    // Depth is tested but not written: nearer scenery hides flakes, while flakes do not cut holes
    // in one another whatever their order.
    glDepthMask(GL_FALSE);
    DrawFlakes(view);
    if (triangleCounter != nullptr) triangleCounter(static_cast<int>(flakes.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glPopMatrix();
}

int GetFlakeCount() { return static_cast<int>(flakes.size()); }

// A null counter turns the reporting off.
void SetTriangleCounter(TriangleCounter counter) { triangleCounter = counter; }

}  // namespace Weather
