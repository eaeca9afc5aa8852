#pragma once
// The snow the board throws up: short-lived textured quads that start where the boarder's
// emitters were during a physics step, fly under gravity and drag for one second and fade out
// over their last half second. The boarder emits them; the tick collects game time into the
// particle clock and the first view drawn in a frame moves the particles by it.
//
// A fixed pool of particles in two singly linked lists, free and live; new particles go to the
// head of the live list with the full life, so the live list stays sorted by remaining life and
// expiry cuts its tail. Nothing allocates after Open.

#include "core/Geometry.h"

struct InputSample;
struct View;

// Where an emitter was at one end of a step, and how far the particles it makes scatter.
struct EmitterState {
    vec3 position;
    vec3 velocity;  // units per second
    float positionJitter;
    float velocityJitter;
};

namespace Particle {

constexpr int PoolSize = 2048;
constexpr int Life = 1000;        // ms
constexpr float QuadSize = 0.15f;  // units, for an image without a resolution

// Start-up: the jitter table (256 random vectors inside the unit ball, from rand()), every
// particle free, and the texture of "snow-particle.psd"; throws "Particle::Open() - can't load
// snow-particle.psd" without the image.
void Open();
// Shut-down: no particles, the texture destroyed.
void Close();

// Per tick: adds the game time scale times the sample's ms to the clock; a scale of 0 or below
// adds nothing, so the particles stand still.
void Update(const InputSample& sample);
// Per view: the first view after the ticks moves the live particles by the clock (expiring
// those past their life) and empties it; every view draws them, fading over their last 500 ms.
// Blending is left off, and the render-state cache told so. With "Particles" off the clock is
// emptied and nothing is drawn.
void Render(const View& view);

// count particles along one emitter's motion during a step of step ms: each at a random time t
// of the step, from → to interpolated by t, jittered, and moved on by its velocity for t of the
// step. Those beyond the free pool are dropped.
void EmitPoint(const EmitterState& from, const EmitterState& to, int count, int step);
// count particles over the band the segment between emitters a and b sweeps during a step:
// each at a random place t along the segment, before and after the step, and at a random time s
// of the step between the two, as EmitPoint does with its t.
void EmitEdge(const EmitterState& aBefore, const EmitterState& aAfter, const EmitterState& bBefore,
              const EmitterState& bAfter, int count, int step);

// A particle count from a float: truncated toward zero within 0..PoolSize; not a number gives 0.
int CountOf(float count);

// The live particles, for tests and statistics: how many, and the index-th in list order (false
// past the end).
struct LiveParticle {
    int life;
    vec3 position;
    vec3 velocity;
};
int GetLiveCount();
bool GetLive(int index, LiveParticle* out);
// The quad's width and height in units, from the image.
float GetQuadWidth();
float GetQuadHeight();

}  // namespace Particle
