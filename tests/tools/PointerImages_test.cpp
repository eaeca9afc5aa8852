// The pointer images: their sizes, opaque light shapes on a transparent ground, and the hot spots
// the game draws them by (the arrow's tip at its centre, the map cursor's at its top left).
#include "tools/lib/PointerImages.h"

#include <gtest/gtest.h>

namespace {

uint32_t Alpha(const bitmap32& image, int x, int y) { return image.pixels[y * image.width + x] & 0xFF; }

TEST(PointerImages, LightShapesOnATransparentGroundWithTheirHotSpots) {
    struct Case {
        const char* name;
        std::unique_ptr<bitmap32> (*make)();
        int size;
        int hotX, hotY;  // covered
        bool tip;        // the shape's corner: nothing up and left of it
    };
    const Case cases[] = {
        {"cursor", PointerImages::MenuCursor, 16, 3, 8, false},
        {"arrow", PointerImages::ArrowCursor, 32, 16, 16, true},
        {"cross", PointerImages::CrossCursor, 32, 16, 16, false},
        {"map", PointerImages::MapCursor, 32, 1, 1, true},
        {"drop marker", PointerImages::DropMarker, 32, 16, 16, false},
        {"rewind", PointerImages::RewindIcon, 32, 8, 16, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<bitmap32> image = c.make();
        ASSERT_EQ(image->width, c.size) << c.name;
        ASSERT_EQ(image->height, c.size) << c.name;
        EXPECT_GT(Alpha(*image, c.hotX, c.hotY), 128u) << c.name;
        if (c.tip) {
            for (int y = 0; y < c.hotY - 1; ++y) {
                for (int x = 0; x < c.size; ++x) {
                    EXPECT_EQ(Alpha(*image, x, y), 0u) << c.name << ": above the tip";
                }
            }
            for (int x = 0; x < c.hotX - 1; ++x) {
                EXPECT_EQ(Alpha(*image, x, c.hotY + 4), 0u) << c.name << ": left of the tip";
            }
        }
        int opaque = 0, clear = 0;
        for (int i = 0; i < c.size * c.size; ++i) {
            uint32_t alpha = image->pixels[i] & 0xFF;
            opaque += alpha == 255 ? 1 : 0;
            clear += alpha == 0 ? 1 : 0;
            if (alpha == 0) {
                EXPECT_EQ(image->pixels[i], 0u) << c.name << " " << i;
            }
        }
        EXPECT_GT(opaque, 10) << c.name;
        EXPECT_GT(clear, c.size * c.size / 3) << c.name;
        EXPECT_EQ(Alpha(*image, 0, c.size - 1), 0u) << c.name << ": a clear corner";
    }
}

}  // namespace
