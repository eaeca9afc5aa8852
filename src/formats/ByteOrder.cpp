/*
 * Converts integers and floats to and from a fixed byte order, independent of the host's own. The
 * file functions all go through ReadBytes and WriteBytes, which assemble or split a value by
 * shifts; floats travel as their 32-bit patterns. Reads signal failure through the stream's flags,
 * writes through a short count, while the buffer functions check no bounds and leave that to the
 * caller.
 */
#include "formats/ByteOrder.h"

#include <cstring>

namespace Utility {
namespace {

// A missing byte (fgetc's -1) sets every bit of the value; ReadPastEnd tells the loader.
uint32_t ReadBytes(FILE* file, int count, bool bigEndian) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        // Kept as an int so that EOF stays distinct from a 0xff byte.
        int c = fgetc(file);
        if (c == EOF) return count == 4 ? 0xffffffffu : 0xffffu;
        uint32_t byte = static_cast<uint32_t>(c);
        // Bytes 12 34 (hex) give 0x1234 big-endian and 0x3412 little-endian.
        if (bigEndian) value = (value << 8) | byte;
        else value |= byte << (8 * i);
    }
    return value;
}

int WriteBytes(FILE* file, uint32_t value, int count, bool bigEndian) {
    int written = 0;
    for (int i = 0; i < count; ++i) {
        // For 4 bytes the shifts run 24, 16, 8, 0 big-endian and 0, 8, 16, 24 little-endian.
        int shift = bigEndian ? 8 * (count - 1 - i) : 8 * i;
        // Stopping at the first failure keeps the count equal to the bytes accepted, so callers
        // can add up the results.
        if (fputc(static_cast<int>((value >> shift) & 0xff), file) == EOF) break;
        ++written;
    }
    return written;
}

// memcpy copies the representation without breaking the aliasing rules, as a pointer cast would.
uint32_t FloatBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits) {
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

bool ReadPastEnd(FILE* file) { return feof(file) != 0 || ferror(file) != 0; }

uint32_t ReadU32LE(FILE* file) { return ReadBytes(file, 4, false); }
uint16_t ReadU16LE(FILE* file) { return static_cast<uint16_t>(ReadBytes(file, 2, false)); }
float ReadFloatLE(FILE* file) { return BitsFloat(ReadBytes(file, 4, false)); }
uint32_t ReadU32BE(FILE* file) { return ReadBytes(file, 4, true); }
uint16_t ReadU16BE(FILE* file) { return static_cast<uint16_t>(ReadBytes(file, 2, true)); }

int WriteU32LE(FILE* file, uint32_t value) { return WriteBytes(file, value, 4, false); }
int WriteU16LE(FILE* file, uint16_t value) { return WriteBytes(file, value, 2, false); }
int WriteFloatLE(FILE* file, float value) { return WriteBytes(file, FloatBits(value), 4, false); }
int WriteU32BE(FILE* file, uint32_t value) { return WriteBytes(file, value, 4, true); }
int WriteU16BE(FILE* file, uint16_t value) { return WriteBytes(file, value, 2, true); }

// Needs 4 readable bytes at pos. The top byte is cast before its shift, since a value of 0x80 or
// more would not fit a signed int there.
int GetU32LE(uint32_t* out, const uint8_t* buffer, int pos) {
    const uint8_t* p = buffer + pos;
    *out = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return 4;
}

int GetU16LE(uint16_t* out, const uint8_t* buffer, int pos) {
    *out = static_cast<uint16_t>(buffer[pos] | (buffer[pos + 1] << 8));
    return 2;
}

int GetFloatLE(float* out, const uint8_t* buffer, int pos) {
    uint32_t bits;
    GetU32LE(&bits, buffer, pos);
    *out = BitsFloat(bits);
    return 4;
}

// Returns the size so that a caller can advance pos by it; PutFloatLE relies on this for its own
// result.
int PutU32LE(uint8_t* buffer, int pos, uint32_t value) {
    for (int i = 0; i < 4; ++i) buffer[pos + i] = static_cast<uint8_t>(value >> (8 * i));
    return 4;
}

int PutU16LE(uint8_t* buffer, int pos, uint16_t value) {
    buffer[pos] = static_cast<uint8_t>(value);
    buffer[pos + 1] = static_cast<uint8_t>(value >> 8);
    return 2;
}

int PutFloatLE(uint8_t* buffer, int pos, float value) { return PutU32LE(buffer, pos, FloatBits(value)); }

}  // namespace Utility
