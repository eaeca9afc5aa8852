#pragma once
// Level-of-detail models: a list of visual models, each with a switching distance, of which one
// is drawn per view by how far the object stands in front of the camera. Read from ".lod" files
// (little-endian): "LOD" and a zero byte, version 1, a level count, then per level a float
// distance and a line naming the level's model, loaded through Model::LoadGModel by its
// extension (a mesh near, an image far, say).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "world/Object.h"

class StaticLOD : public GModel {
public:
    static constexpr uint32_t MaxLevels = 64;
    static constexpr size_t NameLineSize = 256;  // a level's model name: 255 characters and the terminator
    // Level-of-detail files that name one another, down to a file naming itself, stop this deep.
    static constexpr int MaxNesting = 8;

    struct Level {
        float distance;
        std::unique_ptr<GModel> model;
    };
    // A level as the file holds it.
    struct Entry {
        float distance;
        std::string name;
    };

    // Draws the chosen level's model (none without levels) with the same view and flags.
    void Render(View& view, int clipFlags) override;
    // The level for an origin at depth along the camera's viewing axis: the last in file order
    // whose distance is below depth, else (nearer than all, or behind the camera) the last
    // level; null without levels.
    const Level* ChooseLevel(float depth) const;

    // The loader of the extension "lod" (through Utility::OpenFile). Throws Error when the file
    // cannot be opened or read, or nests deeper than MaxNesting; the level models' errors pass.
    static GModel* Load(const char* fileName);
    // The levels of an open level-of-detail file, names lower-cased; fileName names it in
    // messages. Throws Error for a bad signature or version, a count the file cannot hold or
    // above MaxLevels, a file cut short, a name too long or not a plain name.
    static std::vector<Entry> Read(FILE* file, const char* fileName);
    // Writes a file of those levels; false, after writing part of it, for a level Read would
    // refuse or a failed write.
    static bool Write(FILE* file, const std::vector<Entry>& levels);

    std::vector<Level> levels;  // file order; the radius is the largest of their models'
};
