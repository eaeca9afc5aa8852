// Writes the mountain's props into the runnable tree's data directory: tree images, mesh trees,
// rocks, a hut with their textures and a level-of-detail tree (tools/lib/Props.h); and the
// boarder's figure, its parts in the data directory's "figure" directory (tools/lib/FigureMesh.h);
// the finish banner and the chair lift's stations and tower (tools/lib/RunMeshes.h).
// Usage: make_models DATA_DIRECTORY

#include <cstdio>
#include <string>

#include "tools/lib/FigureMesh.h"
#include "tools/lib/Props.h"
#include "tools/lib/RunMeshes.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_models DATA_DIRECTORY\n");
        return 2;
    }
    std::string reason;
    if (!Props::WriteAll(argv[1], &reason) || !FigureMesh::WriteAll(argv[1], &reason) ||
        !RunMeshes::WriteAll(argv[1], &reason)) {
        fprintf(stderr, "make_models: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}
