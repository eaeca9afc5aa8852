#pragma once
// Fixture mountains for tests that open the game loop without the self-registered loaders (after
// GameLoop::ResetInitFunctions or a GameLoop::Close): every section the game reads, present and
// empty, as sections carry no tags and readers throw at the file's end.

#include <string>

namespace TestEnvironment {

// The name of the fixture mountain tests load through "DefaultMountain".
inline const char FixtureMountainName[] = "Fixture";

// Writes data/<name>/<name>.qvt under programDirectory as the empty mountain; fails the test when
// it cannot.
void WriteEmptyMountain(const std::string& programDirectory, const std::string& name = FixtureMountainName);

}  // namespace TestEnvironment
