#pragma once
// The mountain's props as files in the data directory, shared by the model generator, which
// writes them, the mountain generator, which lists them in Brenvale's visual-model table, and the
// tests: painted tree images, mesh trees, rocks and a hut with textures of their own, and a
// level-of-detail tree that shows its mesh near and an image of it far.

#include <string>
#include <vector>

namespace Props {

// The models of Brenvale's visual-model table, in table order.
const std::vector<std::string>& TableModels();

// Writes every prop's files into directory (the data directory); false with *reason when a
// file could not be written.
bool WriteAll(const std::string& directory, std::string* reason);

// Every file WriteAll writes, in the order it writes them.
std::vector<std::string> Files();

}  // namespace Props
