#pragma once
// A generated mountain's lightmap cache, made at build time so the game's first load of the
// mountain is a warm one: the coverage lit by the game's own reader under the game's default
// settings and the mountain's preload.lua (never a player's config.txt).

#include <string>

namespace LightmapWarmup {

struct Report {
    int blocks;
    long texels;               // lightmap texels of all blocks
    int widest, tallest;       // the largest lightmap's sides
    double seconds;            // the reader's time
};

// Takes the settings and the sun a game started without a config.txt has when it loads the
// mountain (the defaults, dataDirectory/preload.lua, the sun of start-up, the mountain's scope and
// dataDirectory/<name>/preload.lua), then reads the coverage section's bytes with Terrain::LoadCoverage over the terrain mesh as it
// stands into a new dataDirectory/<name>/<name>.dat, strictly newer than <name>.qvt (which must
// be written already). False with *reason when that failed.
bool Write(const std::string& dataDirectory, const std::string& name, const std::string& coverage, Report* report,
           std::string* reason);

}  // namespace LightmapWarmup
