#pragma once
// The mountain file's frame: a signature word and the version, little-endian, before the sections
// (topography, terrain coverage, models, objects, regions) that their owners read and write.

#include <cstdint>
#include <cstdio>

namespace MountainFile {

constexpr uint32_t Signature = 0xFFFFFFFFu;
constexpr int32_t Version = 12;

// Reads and checks the signature and the version; throws Error naming fileName for another
// signature ("is not a Kestrune terrain."), a version of 11 or less ("is an old version.") or any
// other version but 12 ("is in a new format.").
void ReadHeader(FILE* file, const char* fileName);
// Writes the signature and the version; false when a write failed.
bool WriteHeader(FILE* file);

}  // namespace MountainFile
