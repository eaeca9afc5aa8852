// The models' texture cache in the game loop's GL context: one texture per lower-cased name,
// counted in the texels total until Clear.
#include "world/Model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "core/Texture.h"
#include "support/MountainView.h"

namespace {

using ModelTextures = TestWindow::MountainView;

TEST_F(ModelTextures, ATextureAskedForTwiceOnceInCapitalsIsLoadedOnce) {
    bitmap32 image(8, 8);
    std::fill(image.pixels, image.pixels + 64, 0x336699FFu);
    ASSERT_TRUE(PSD::WriteBitmap("bark.psd", image, false));  // in the working directory
    int before = Model::GetTexelCount();

    Render::Texture* first = Model::GetTexture("bark.psd", false, false, true);
    Render::Texture* second = Model::GetTexture("BARK.psd", true, true, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Model::GetTexelCount(), before + first->GetTexelCount());

    Model::Clear();
    EXPECT_EQ(Model::GetTexelCount(), 0);
    remove("bark.psd");
}

}  // namespace
