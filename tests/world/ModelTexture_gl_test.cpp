// The models' texture cache on Mesa: one texture per lower-cased name, counted in the texels
// total until Clear.
#include "world/Model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "core/Texture.h"
#include "core/Utility.h"
#include "support/TestWindow.h"

namespace {

using ModelTextures = TestWindow::WindowInDirectory;

TEST_F(ModelTextures, ATextureAskedForTwiceOnceInCapitalsIsLoadedOnce) {
    bitmap32 image(8, 8);
    std::fill(image.pixels, image.pixels + 64, 0x336699FFu);
    ASSERT_TRUE(PSD::WriteBitmap("bark.psd", image, false));
    Model::Clear();

    Render::Texture* first = Model::GetTexture("bark.psd", false, false, true);
    Render::Texture* second = Model::GetTexture("BARK.psd", true, true, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Model::GetTexelCount(), first->GetTexelCount());
    Utility::CloseFileLog();
    EXPECT_EQ(directory.Read("files-used.txt"), "bark.psd\n");

    Model::Clear();
    EXPECT_EQ(Model::GetTexelCount(), 0);
}

}  // namespace
