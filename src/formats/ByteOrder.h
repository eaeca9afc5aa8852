#pragma once
// Byte-level file access shared by the engine, the GUI library and the tools: an owned FILE, the
// sticky past-the-end check, and little- and big-endian readers and writers on files and in
// memory buffers. They keep their Utility names: every loader of the game knows them so.

#include <cstdint>
#include <cstdio>
#include <memory>

namespace Utility {

struct FileCloser {
    void operator()(FILE* file) const { if (file != nullptr) fclose(file); }
};
// Owns a FILE*, closing it on every path out of a loader.
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// True once a read on file went past its end or failed. Sticky until the file is closed or
// repositioned (fseek and rewind clear it), so a loader checks it before it seeks on.
// Every loader checks it: the readers below give all-ones values past the end.
bool ReadPastEnd(FILE* file);

// --- Byte-order readers and writers on files ---------------------------------

uint32_t ReadU32LE(FILE* file);
uint16_t ReadU16LE(FILE* file);
float ReadFloatLE(FILE* file);
uint32_t ReadU32BE(FILE* file);
uint16_t ReadU16BE(FILE* file);

// Each returns the number of bytes written (4 or 2); fewer on a failed write.
int WriteU32LE(FILE* file, uint32_t value);
int WriteU16LE(FILE* file, uint16_t value);
int WriteFloatLE(FILE* file, float value);
int WriteU32BE(FILE* file, uint32_t value);
int WriteU16BE(FILE* file, uint16_t value);

// --- Byte-order access in memory buffers; each returns the bytes used ----------

int GetU32LE(uint32_t* out, const uint8_t* buffer, int pos);
int GetU16LE(uint16_t* out, const uint8_t* buffer, int pos);
int GetFloatLE(float* out, const uint8_t* buffer, int pos);
int PutU32LE(uint8_t* buffer, int pos, uint32_t value);
int PutU16LE(uint8_t* buffer, int pos, uint16_t value);
int PutFloatLE(uint8_t* buffer, int pos, float value);

}  // namespace Utility
