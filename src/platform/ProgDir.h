#pragma once
// The program directory ("PROGDIR:"): where the executable lives, or $KESTRUNE_PROGDIR.

#include <string>

namespace ProgDir {

// Absolute program directory without a trailing "/" (a relative $KESTRUNE_PROGDIR is taken from
// the working directory at the first call). Worked out once and cached.
const std::string& Path();

// A name starting with "PROGDIR:" becomes Path() + "/" + the rest; any other name is returned as is.
std::string Translate(const char* name);

// chdir into Path(); returns false (errno set) when that fails.
bool ChangeInto();

// Test hook: forget the cached directory, so the next Path() reads the environment again.
void Reset();

}  // namespace ProgDir
