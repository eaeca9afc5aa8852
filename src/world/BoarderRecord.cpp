/*
 * Packs a boarder's body and snow-spray emitters into fixed-size byte records and unpacks them
 * again, keeping no state between calls. Writers and readers share the offsets and unit constants
 * below, so a change to one of these makes existing recordings read back wrongly. A body is read
 * from two neighbouring records and blended between them, while a spray is read from a single
 * record. Spray positions are stored as offsets, so ReadSpray needs the same location that
 * WriteSpray was given to put the emitters back in place.
 */
#include "world/BoarderRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Utility.h"

namespace BoarderRecord {
namespace {

constexpr float TwoPi = 6.2831853f;
// This is 65536 / 2π, so a quarter turn (π/2) comes to about 16384.
constexpr float HeadingPerRadian = 10430.378f;
constexpr float SlowestHeadingSpeedSquared = 0.1f;
constexpr float PlaybackSpeed = 2.0f;
constexpr float PositionUnits = 64.0f;
constexpr float VelocityUnits = 2.0f;
constexpr float JitterUnits = 50.0f;
// Seven 4-byte floats fill bytes 0..27, the 15 pose bytes 28..42, the heading 43..44 and the flag
// 45, the last of the 46.
constexpr int PoseOffset = 28;
constexpr int HeadingOffset = 43;
constexpr int FlagOffset = 45;
// The tag and the u16 rate come first; two blocks of 8 bytes (3 position, 3 velocity, 2 jitter)
// then end the record at 19.
constexpr int EmitterOffset = 3;
constexpr int EmitterBytes = 8;

// value within lo..hi, truncated toward zero; not a number gives lo.
int ClampedInt(float value, int lo, int hi) {
    // The test is negated so that a NaN, which fails every comparison, leaves here; casting it or
    // an out-of-range float to int would be undefined.
    if (!(value >= static_cast<float>(lo))) return lo;
    if (value >= static_cast<float>(hi)) return hi;
    return static_cast<int>(value);
}

uint8_t SignedByte(float value) { return static_cast<uint8_t>(static_cast<int8_t>(ClampedInt(value, -128, 127))); }
float FromSignedByte(uint8_t byte) { return static_cast<float>(static_cast<int8_t>(byte)); }

// Index must be below FigureCount, since the push and torque ranges are empty and would divide by
// zero. Truncation loses up to one step: a board yaw of 0 in -1..1 gives 127.5, is stored as 127
// and reads back as about -0.004.
uint8_t PoseByte(int index, float value) {
    const BoarderPose::Range& r = BoarderPose::Ranges[index];
    return static_cast<uint8_t>(ClampedInt((value - r.min) * 255.0f / (r.max - r.min), 0, 255));
}

// The logarithm gives small jitters the finer steps: 1 is stored as 34 and reads back as about
// 0.97, and the byte saturates at a jitter of about 163.
uint8_t JitterByte(float jitter) { return static_cast<uint8_t>(ClampedInt(logf(jitter + 1.0f) * JitterUnits, 0, 255)); }

void WriteVector(uint8_t* at, const vec3& v, float units) {
    at[0] = SignedByte(v.x * units);
    at[1] = SignedByte(v.y * units);
    at[2] = SignedByte(v.z * units);
}

vec3 ReadVector(const uint8_t* at, float units) {
    return vec3{FromSignedByte(at[0]), FromSignedByte(at[1]), FromSignedByte(at[2])} * (1.0f / units);
}

quaternion ReadOrientation(const uint8_t* record) {
    quaternion q;
    Utility::GetFloatLE(&q.w, record, 12);
    Utility::GetFloatLE(&q.x, record, 16);
    Utility::GetFloatLE(&q.y, record, 20);
    Utility::GetFloatLE(&q.z, record, 24);
    return q;
}

uint16_t ReadHeading(const uint8_t* record) {
    uint16_t heading = 0;
    Utility::GetU16LE(&heading, record, HeadingOffset);
    return heading;
}

}  // namespace

vec3 BodyLocation(const uint8_t* record) {
    vec3 v;
    Utility::GetFloatLE(&v.x, record, 0);
    Utility::GetFloatLE(&v.y, record, 4);
    Utility::GetFloatLE(&v.z, record, 8);
    return v;
}

void WriteBody(uint8_t record[BodyBytes], const Body& body) {
    const float floats[7] = {body.location.x,      body.location.y,      body.location.z,     body.orientation.w,
                             body.orientation.x,   body.orientation.y,   body.orientation.z};
    for (int i = 0; i < 7; ++i) Utility::PutFloatLE(record, 4 * i, floats[i]);
    for (int i = 0; i < BoarderPose::FigureCount; ++i) record[PoseOffset + i] = PoseByte(i, body.pose[i]);
    Utility::PutU16LE(record, HeadingOffset, Heading(body.velocity));
    record[FlagOffset] = body.boardLoose ? 1 : 0;
}

Body ReadBody(const uint8_t* current, const uint8_t* next, float fraction) {
    Body body;
    const vec3 a = BodyLocation(current), b = BodyLocation(next);
    body.location = a + (b - a) * fraction;
    body.orientation = quaternion::Slerp(ReadOrientation(current), ReadOrientation(next), fraction);
    for (int i = 0; i < BoarderPose::FigureCount; ++i) {
        const BoarderPose::Range& r = BoarderPose::Ranges[i];
        const float b1 = current[PoseOffset + i], b2 = next[PoseOffset + i];
        body.pose[i] = r.min + (b1 + (b2 - b1) * fraction) * (r.max - r.min) / 255.0f;
    }
    const uint16_t h1 = ReadHeading(current), h2 = ReadHeading(next);
    // The u16 difference wraps and is then read as signed, which picks the shorter way: from 65000
    // to 500 it is 1036, not -64500. The blended heading may pass 65535, which is harmless in an
    // angle.
    const int16_t turn = static_cast<int16_t>(static_cast<uint16_t>(h2 - h1));
    const float heading = static_cast<float>(h1) + static_cast<float>(turn) * fraction;
    // The record holds no speed, so a body that stood still in both records (heading 0) also comes
    // back moving along X.
    body.velocity = vec3::RotateAboutAxis(XAxis, YAxis, heading * (TwoPi / 65536.0f)) * PlaybackSpeed;
    body.boardLoose = (current[FlagOffset] & 1) != 0;
    return body;
}

void WriteSpray(uint8_t record[SprayBytes], const Spray& spray, const vec3& location) {
    record[0] = SprayTag;
    Utility::PutU16LE(record, 1, static_cast<uint16_t>(std::clamp(spray.rate, 0, 65535)));
    for (int k = 0; k < 2; ++k) {
        const EmitterState& e = spray.emitters[k];
        uint8_t* at = record + EmitterOffset + k * EmitterBytes;
        // Each component is truncated to a 1/64 step: an offset of 0.5 is stored as 32, and 1.98
        // is the largest that fits.
        WriteVector(at, e.position - location, PositionUnits);
        WriteVector(at + 3, e.velocity, VelocityUnits);
        at[6] = JitterByte(e.positionJitter);
        at[7] = JitterByte(e.velocityJitter);
    }
}

bool ReadSpray(const uint8_t* record, const vec3& location, Spray* out) {
    if (record[0] != SprayTag) return false;
    uint16_t rate = 0;
    Utility::GetU16LE(&rate, record, 1);
    out->rate = rate;
    for (int k = 0; k < 2; ++k) {
        const uint8_t* at = record + EmitterOffset + k * EmitterBytes;
        EmitterState& e = out->emitters[k];
        e.position = location + ReadVector(at, PositionUnits);
        e.velocity = ReadVector(at + 3, VelocityUnits);
        e.positionJitter = expf(static_cast<float>(at[6]) / JitterUnits) - 1.0f;
        e.velocityJitter = expf(static_cast<float>(at[7]) / JitterUnits) - 1.0f;
    }
    return true;
}

uint16_t Heading(const vec3& velocity) {
    // Negated like the test in ClampedInt, so a NaN velocity also gives 0.
    if (!(velocity.x * velocity.x + velocity.z * velocity.z > SlowestHeadingSpeedSquared)) return 0;
    float a = atan2f(-velocity.z, velocity.x);
    // Moves atan2's negative half into π..2π. A tiny negative angle then rounds to a whole turn,
    // which the clamp below holds at 65535 where a plain cast could wrap to 0.
    if (a < 0.0f) a += TwoPi;
    return static_cast<uint16_t>(ClampedInt(a * HeadingPerRadian, 0, 65535));
}

uint16_t SprayRate(int count, int elapsed) {
    if (elapsed <= 0 || count <= 0) return 0;
    // The product is taken in 64 bits because count * 1000 overflows an int above about 2.1
    // million; 3 particles in 16 ms give 187.
    const int64_t rate = static_cast<int64_t>(count) * 1000 / elapsed;
    return static_cast<uint16_t>(std::min<int64_t>(rate, 65535));
}

}  // namespace BoarderRecord
