// Writes the game's generated images as PSD files: the ground textures of the surface types, the
// shade table that lights them, the detail grain added near the viewer, the pointers and icons of
// the menus and riding screens, the weather's skies, clouds and snowflake, and the snow the board
// sprays.
// Usage: make_images DIRECTORY
//
// Each file is one row of the table below: its name, the function that makes its bitmap, whether
// the file keeps its alpha channel and the resolution it is written at (0: none), which gives an
// image its size in the world.

#include <cstdio>
#include <memory>
#include <string>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "tools/lib/PointerImages.h"
#include "tools/lib/SkyImages.h"
#include "tools/lib/SprayImage.h"
#include "tools/lib/SurfaceTextures.h"

namespace {

using SurfaceTextures::Ground;

struct ImageFile {
    const char* name;
    std::unique_ptr<bitmap32> (*make)();
    bool alpha = false;
    float pixelsPerInch = 0.0f;
};

const ImageFile Files[] = {
    {"forest0.psd", [] { return SurfaceTextures::Texture(Ground::Forest, 0); }},
    {"forest1.psd", [] { return SurfaceTextures::Texture(Ground::Forest, 1); }},
    {"ice0.psd", [] { return SurfaceTextures::Texture(Ground::Ice, 0); }},
    {"ice1.psd", [] { return SurfaceTextures::Texture(Ground::Ice, 1); }},
    {"granular0.psd", [] { return SurfaceTextures::Texture(Ground::Granular, 0); }},
    {"granular1.psd", [] { return SurfaceTextures::Texture(Ground::Granular, 1); }},
    {"hardpack0.psd", [] { return SurfaceTextures::Texture(Ground::Hardpack, 0); }},
    {"hardpack1.psd", [] { return SurfaceTextures::Texture(Ground::Hardpack, 1); }},
    {"powder0.psd", [] { return SurfaceTextures::Texture(Ground::Powder, 0); }},
    {"powder1.psd", [] { return SurfaceTextures::Texture(Ground::Powder, 1); }},
    {"rock0.psd", [] { return SurfaceTextures::Texture(Ground::Rock, 0); }},
    {"rock1.psd", [] { return SurfaceTextures::Texture(Ground::Rock, 1); }},
    {"sand0.psd", [] { return SurfaceTextures::Texture(Ground::Sand, 0); }},
    {"sand1.psd", [] { return SurfaceTextures::Texture(Ground::Sand, 1); }},
    {"asphalt0.psd", [] { return SurfaceTextures::Texture(Ground::Asphalt, 0); }},
    {"asphalt1.psd", [] { return SurfaceTextures::Texture(Ground::Asphalt, 1); }},
    {"water0.psd", [] { return SurfaceTextures::Texture(Ground::Water, 0); }},
    {"water1.psd", [] { return SurfaceTextures::Texture(Ground::Water, 1); }},
    {"shadetable.psd", SurfaceTextures::ShadeTable},
    {"detail.psd", SurfaceTextures::DetailGrain},
    {"cursor.psd", PointerImages::MenuCursor, true},
    {"arrow-cursor.psd", PointerImages::ArrowCursor, true},
    {"cross-cursor.psd", PointerImages::CrossCursor, true},
    {"mapcursor.psd", PointerImages::MapCursor, true},
    {"dropmarker.psd", PointerImages::DropMarker, true},
    {"rewind-icon.psd", PointerImages::RewindIcon, true},
    {"skydome.psd", SkyImages::ClearSky},
    {"sunset_sky.psd", SkyImages::SunsetSky},
    {"snowing_sky.psd", SkyImages::SnowingSky},
    {"whiteout_sky.psd", SkyImages::WhiteoutSky},
    {"cloud0.psd", SkyImages::Clouds, true},
    {"snowflake.psd", SkyImages::Snowflake, true, PSD::PixelsPerInchFor(SkyImages::FlakeSide, SkyImages::FlakeCentimetres)},
    {"snow-particle.psd", SprayImage::SnowParticle, true},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_images DIRECTORY\n");
        return 2;
    }
    for (const ImageFile& file : Files) {
        const std::string path = std::string(argv[1]) + "/" + file.name;
        if (!PSD::WriteBitmap(path.c_str(), *file.make(), file.alpha, file.pixelsPerInch)) {
            fprintf(stderr, "make_images: can't write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
