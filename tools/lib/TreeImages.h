#pragma once
// The painted trees of the image models: firs (a narrow cone of drooping branches round a hidden
// trunk) and pines (a tall bare trunk under a crown of flat needle clumps), cut out against an
// empty background, lit from the upper left, with snow on their upper sides. Each stands on the
// image's bottom row in its middle.

#include <cstdint>
#include <memory>

class bitmap32;

namespace TreeImages {

struct Look {
    int columns, rows;  // of the image
    float height;       // world units; the width is height * columns / rows
    float snow;         // 0 bare .. 1 laden
    uint32_t seed;
};

std::unique_ptr<bitmap32> PaintFir(const Look& look);
// young: branches down to the ground instead of a bare trunk under a high crown.
std::unique_ptr<bitmap32> PaintPine(const Look& look, bool young);

}  // namespace TreeImages
