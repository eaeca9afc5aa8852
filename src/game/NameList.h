#pragma once
// Names the front end lists from directories: saved players, mountains. Sorted as the game sorts
// names (Utility::SortNameList: case-insensitive, ties in the order found).

#include <string>
#include <vector>

namespace NameList {

// True when path names a regular file (a directory of that name is none).
bool IsRegularFile(const std::string& path);
// The regular files of directory (none when it does not open) whose extension, after the last
// '.', is extension in any case: their whole names, in the order the directory gives them.
std::vector<std::string> FilesWithExtension(const std::string& directory, const char* extension);
// The name without its extension (the text from the last '.').
std::string WithoutExtension(const std::string& name);
// Sorted case-insensitively, ties kept in their order.
std::vector<std::string> Sorted(const std::vector<std::string>& names);

}  // namespace NameList
