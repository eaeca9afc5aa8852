/*
 * Creates a mountain's directory under data and writes the empty mountain file into it.
 */
#include "support/FixtureMountain.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tools/lib/MountainWriter.h"

namespace TestEnvironment {

void WriteEmptyMountain(const std::string& programDirectory, const std::string& name) {
    const std::filesystem::path directory = std::filesystem::path(programDirectory) / "data" / name;
    // Existing directories are no error, so a mountain can be written into a prepared tree.
    std::filesystem::create_directories(directory);
    std::string reason;
    const std::string path = (directory / (name + ".qvt")).string();
    ASSERT_TRUE(MountainWriter::WriteEmpty(path, &reason)) << path << ": " << reason;
}

}  // namespace TestEnvironment
