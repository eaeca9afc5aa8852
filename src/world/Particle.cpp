#include "world/Particle.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/OGLTexture.h"
#include "core/Psd.h"
#include "core/RenderState.h"
#include "core/View.h"
#include "world/Model.h"

namespace Particle {
namespace {

const char ImageName[] = "snow-particle.psd";
constexpr int JitterCount = 256;
constexpr float RandScale = 1.0f / 1073741824.0f;  // 2^-30
constexpr float Gravity = 9.8f;
constexpr float Drag = 0.8f;  // of the velocity per second
constexpr int FadeLife = 500;
constexpr int FadeStep = 25;  // ms of life between two fade colours
constexpr float FadeAlphaPerMs = 0.002f;
constexpr float LongestClock = 1e6f;  // ms; far beyond any life, so nothing is lost by it

struct Record {
    int life;
    vec3 position;
    vec3 velocity;
    Record* next;
};

Record pool[PoolSize];
Record* freeList = nullptr;
Record* liveList = nullptr;
vec3 jitter[JitterCount];
float clock = 0.0f;
std::unique_ptr<Render::Texture> texture;
float quadWidth = QuadSize, quadHeight = QuadSize;

// In [0, 1).
float RandomFraction() { return static_cast<float>(rand()) * (RandScale * 0.5f); }

const vec3& RandomJitter() { return jitter[rand() & (JitterCount - 1)]; }

EmitterState Lerp(const EmitterState& a, const EmitterState& b, float t) {
    return {a.position + (b.position - a.position) * t, a.velocity + (b.velocity - a.velocity) * t,
            a.positionJitter + (b.positionJitter - a.positionJitter) * t,
            a.velocityJitter + (b.velocityJitter - a.velocityJitter) * t};
}

// The jittered particle, moved on for time (a fraction of the step of step ms), at the head of
// the live list; the caller made sure a free particle is there.
void Store(EmitterState state, float time, int step) {
    state.position += RandomJitter() * state.positionJitter;
    state.velocity += RandomJitter() * state.velocityJitter;
    state.position += state.velocity * (time * static_cast<float>(step) * 0.001f);
    Record* particle = freeList;
    freeList = particle->next;
    particle->life = Life;
    particle->position = state.position;
    particle->velocity = state.velocity;
    particle->next = liveList;
    liveList = particle;
}

void FillJitterTable() {
    for (int i = 0; i < JitterCount;) {
        vec3 v;
        v.x = static_cast<float>(rand()) * RandScale - 1.0f;
        v.y = static_cast<float>(rand()) * RandScale - 1.0f;
        v.z = static_cast<float>(rand()) * RandScale - 1.0f;
        if (vec3::MagnitudeSquared(v) <= 1.0f) jitter[i++] = v;
    }
}

void FreeAll() {
    liveList = nullptr;
    freeList = nullptr;
    for (int i = PoolSize - 1; i >= 0; --i) {
        pool[i].next = freeList;
        freeList = &pool[i];
    }
}

// The chain from first to its end goes back to the free list.
void Expire(Record* first) {
    Record* last = first;
    while (last->next != nullptr) last = last->next;
    last->next = freeList;
    freeList = first;
}

// The quad of a particle at c in camera space.
void DrawQuad(float vertices[12], const vec3& c) {
    const float w = quadWidth * 0.5f, h = quadHeight * 0.5f;
    const float corners[4][2] = {{-w, h}, {w, h}, {w, -h}, {-w, -h}};
    for (int k = 0; k < 4; ++k) {
        vertices[3 * k] = c.x + corners[k][0];
        vertices[3 * k + 1] = c.y + corners[k][1];
        vertices[3 * k + 2] = c.z;
    }
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void BeginDrawing(float vertices[12]) {
    static const float TexCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    glPushMatrix();
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, TexCoords);
    glColor4f(1, 1, 1, 1);
    Render::SetTexture(texture.get());
    Render::DisableAlphaTest();
    Render::EnableZBuffer();
    Render::ApplyState();
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
}

void EndDrawing() {
    glPopMatrix();
    glDisable(GL_BLEND);
    Render::ForgetBlend();
    glDepthMask(GL_TRUE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(1, 1, 1, 1);
}

}  // namespace

void Open() {
    FillJitterTable();
    FreeAll();
    clock = 0.0f;
    float width = QuadSize, height = QuadSize;
    std::unique_ptr<bitmap32> image(LoadPSD(ImageName, &width, &height));
    if (image == nullptr) throw Error("Particle::Open() - can't load %s", ImageName);
    texture.reset(Render::NewTextureFromBitmap(image.get(), true, true, false, false));
    quadWidth = width;
    quadHeight = height;
}

void Close() {
    FreeAll();
    texture.reset();
}

void Update(const InputSample& sample) {
    const float added = GameLoop::GetTimeScale() * static_cast<float>(sample.step);
    if (added > 0.0f) clock += added;
}

void Render(const View& view) {
    if (!Config::GetBool("Particles")) {
        clock = 0.0f;
        return;
    }
    float vertices[12];
    BeginDrawing(vertices);
    const float elapsed = std::min(clock, LongestClock);
    const float dt = elapsed * 0.001f;
    const int age = static_cast<int>(nearbyintf(elapsed));
    int fadeThreshold = FadeLife;
    int count = 0;
    Record* previous = nullptr;
    for (Record* p = liveList; p != nullptr; previous = p, p = p->next) {
        p->life -= age;
        if (p->life < 0) {
            (previous != nullptr ? previous->next : liveList) = nullptr;
            Expire(p);
            break;
        }
        ++count;
        if (p->life < fadeThreshold) {
            glColor4f(1, 1, 1, static_cast<float>(p->life) * FadeAlphaPerMs);
            fadeThreshold = p->life - FadeStep;
        }
        p->velocity.y -= Gravity * dt;
        p->velocity -= p->velocity * (Drag * dt);
        p->position += p->velocity * dt;
        DrawQuad(vertices, matrix::TransformPoint(view.worldToCamera, p->position));
    }
    Model::AddTriangles(2 * count);
    EndDrawing();
    clock = 0.0f;
}

void EmitPoint(const EmitterState& from, const EmitterState& to, int count, int step) {
    for (int i = 0; i < count && freeList != nullptr; ++i) {
        const float t = RandomFraction();
        Store(Lerp(from, to, t), t, step);
    }
}

void EmitEdge(const EmitterState& aBefore, const EmitterState& aAfter, const EmitterState& bBefore,
              const EmitterState& bAfter, int count, int step) {
    for (int i = 0; i < count && freeList != nullptr; ++i) {
        const float t = RandomFraction();
        const float s = RandomFraction();
        Store(Lerp(Lerp(aBefore, bBefore, t), Lerp(aAfter, bAfter, t), s), s, step);
    }
}

int CountOf(float count) {
    if (!(count > 0.0f)) return 0;
    return static_cast<int>(std::min(count, static_cast<float>(PoolSize)));
}

int GetLiveCount() {
    int count = 0;
    for (const Record* p = liveList; p != nullptr; p = p->next) ++count;
    return count;
}

bool GetLive(int index, LiveParticle* out) {
    const Record* p = liveList;
    for (int i = 0; p != nullptr && i < index; ++i) p = p->next;
    if (p == nullptr || index < 0) return false;
    *out = {p->life, p->position, p->velocity};
    return true;
}

float GetQuadWidth() { return quadWidth; }
float GetQuadHeight() { return quadHeight; }

}  // namespace Particle
