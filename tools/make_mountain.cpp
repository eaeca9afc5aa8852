// Writes the demo mountain, Brenvale, into the runnable tree's data directory.
// Usage: make_mountain DATA_DIRECTORY
//
// The mountain file holds the frame and the sections whose readers the game has, in the file's
// order; its scripts (preload.lua, postload.lua) are hand-written in data/Brenvale/.

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "tools/lib/MountainWriter.h"

namespace {

const char MountainName[] = "Brenvale";

bool WriteBrenvale(FILE* file) {
    // the topography and the terrain coverage join here
    if (!MountainWriter::WriteNoModelsOrObjects(file)) return false;
    // Brenvale's other sections join here, in the file's order
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_mountain DATA_DIRECTORY\n");
        return 2;
    }
    const std::string directory = std::string(argv[1]) + "/" + MountainName;
    mkdir(directory.c_str(), 0775);
    const std::string path = directory + "/" + MountainName + ".qvt";
    std::string reason;
    if (!MountainWriter::Write(path, WriteBrenvale, &reason)) {
        fprintf(stderr, "make_mountain: can't write %s: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    return 0;
}
