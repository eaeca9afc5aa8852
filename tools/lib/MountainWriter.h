#pragma once
// Writing mountain files for the demo data and the tests: the frame, then each section through the
// writer its reader keeps beside it, all through a temporary file that replaces the target only
// once every write succeeded.

#include <cstdio>
#include <functional>
#include <string>

namespace MountainWriter {

// Writes the frame to path, then lets writeSections write the sections in the file's order (it
// returns false on a failed write). False with *reason when anything failed; the target is then
// left as it was.
bool Write(const std::string& path, const std::function<bool(FILE*)>& writeSections, std::string* reason);

// The bytes write writes to a stream into *bytes (a section kept in memory, as later generator
// steps read it back); false when a write failed.
bool WriteToString(const std::function<bool(FILE*)>& write, std::string* bytes);

// A mountain with every section the game reads present and empty: the world of tests that bring
// their own objects.
bool WriteEmpty(const std::string& path, std::string* reason);
// The same with the topography writeTopography writes (false on a failed write): the world of
// tests that bring their own terrain.
bool WriteBareTerrain(const std::string& path, const std::function<bool(FILE*)>& writeTopography, std::string* reason);

// The models section with both tables empty and the objects section without records: a mountain
// without objects.
bool WriteNoModelsOrObjects(FILE* file);

}  // namespace MountainWriter
