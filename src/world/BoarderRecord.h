#pragma once
// The boarder's records in run recordings (little-endian), written after each time stamp and
// read back, between two stamps, in playback:
// - kind 1, the body (46 bytes): location (3 floats), orientation (4 floats, w first), pose
//   parameters 0..14 as a byte each across their ranges, the u16 heading of the horizontal
//   velocity (65536 a turn, 0 when slower than √0.1) and a flag byte (bit 0 the loose board);
// - kind 4, the spray (19 bytes): the byte 3, the u16 particle rate per second, and per emitter
//   its offset from the body's location (3 signed bytes, 1/64 unit), velocity (3 signed bytes,
//   1/2 unit per second) and two jitter bytes (50 · ln(jitter + 1)).
// Every float is clamped into its field's range before it becomes an integer.

#include <cstdint>

#include "core/Geometry.h"
#include "world/BoarderPose.h"
#include "world/Particle.h"

namespace BoarderRecord {

constexpr int BodyKind = 1;
constexpr int BodyBytes = 46;
constexpr int SprayKind = 4;
constexpr int SprayBytes = 19;
constexpr uint8_t SprayTag = 3;

struct Body {
    vec3 location;
    quaternion orientation;
    float pose[BoarderPose::FigureCount];
    vec3 velocity;  // written as its heading; read back as 2 units per second along it
    bool boardLoose;
};

void WriteBody(uint8_t record[BodyBytes], const Body& body);
// The body a fraction (0..1) of the way from current to next: locations and pose lerped, the
// orientation slerped, the heading turned the shorter way; the flag is current's.
Body ReadBody(const uint8_t* current, const uint8_t* next, float fraction);

// The location of a body record.
vec3 BodyLocation(const uint8_t* record);

struct Spray {
    int rate;  // particles per second
    EmitterState emitters[2];
};

// Emitter positions are stored relative to location, which saturates them at about ±2 units.
void WriteSpray(uint8_t record[SprayBytes], const Spray& spray, const vec3& location);
// The spray of a record, its positions relative to location; false (out untouched) when the
// record does not begin with the tag 3.
bool ReadSpray(const uint8_t* record, const vec3& location, Spray* out);

// The u16 heading of a velocity: atan2(−vz, vx) in 0..2π at 10430.378 a radian, 0 when
// vx² + vz² is 0.1 or less; never 65536.
uint16_t Heading(const vec3& velocity);
// count particles over elapsed ms, per second, within the u16 field; 0 when no time passed.
uint16_t SprayRate(int count, int elapsed);

}  // namespace BoarderRecord
