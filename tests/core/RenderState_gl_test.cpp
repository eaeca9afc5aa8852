// The render-state cache against Mesa: after any run of requests, and after textures were made,
// updated or freed behind it, OpenGL holds exactly the state the cache was asked for.
#include "core/RenderState.h"

#include "core/Bitmap.h"
#include "core/ScreenCapture.h"
#include "core/OGLTexture.h"
#include "core/Render.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>

namespace {

using TestWindow::GetInteger;
using TestWindow::IsEnabled;

struct Wanted {
    bool alphaTest;
    bool depthTest;
    bool additiveBlend;
    int texture;  // index into the fixture's textures; -1 for none
};

// The textures need a live OpenGL context, so they are made after the base class has opened the
// window and released before it is torn down.
class StateCache : public TestWindow::Window {
protected:
    void SetUp() override {
        TestWindow::Window::SetUp();
        for (auto& texture : textures) texture.reset(MakeTexture());
    }
    void TearDown() override {
        Render::SetTexture(nullptr);
        for (auto& texture : textures) texture.reset();
        TestWindow::Window::TearDown();
    }

    static Render::Texture* MakeTexture() {
        bitmap32 bitmap(4, 4);
        std::fill(bitmap.pixels, bitmap.pixels + 16, 0xffffffffu);
        // The caller owns the result. Making a texture also binds it, which several tests below
        // rely on to change the binding behind the cache.
        return Render::NewTextureFromBitmap(&bitmap, false, false, false, false);
    }

    void Request(const Wanted& w) {
        if (w.alphaTest) Render::EnableAlphaTest();
        else Render::DisableAlphaTest();
        if (w.depthTest) Render::EnableZBuffer();
        else Render::DisableZBuffer();
        if (w.additiveBlend) Render::EnableAdditiveBlend();
        else Render::DisableAdditiveBlend();
        Render::SetTexture(w.texture < 0 ? nullptr : textures[w.texture].get());
        // ApplyState comes last, so OpenGL is inspected after the whole request has been applied.
        Render::ApplyState();
    }

    void ExpectGLHolds(const Wanted& w) {
        EXPECT_EQ(IsEnabled(GL_ALPHA_TEST), w.alphaTest);
        EXPECT_EQ(IsEnabled(GL_DEPTH_TEST), w.depthTest);
        EXPECT_EQ(IsEnabled(GL_BLEND), w.additiveBlend);
        // Blend factors have no effect while blending is off, so their values are left open in
        // that case.
        if (w.additiveBlend) {
            EXPECT_EQ(GetInteger(GL_BLEND_SRC), GL_ONE);
            EXPECT_EQ(GetInteger(GL_BLEND_DST), GL_ONE);
        }
        EXPECT_EQ(IsEnabled(GL_TEXTURE_2D), w.texture >= 0);
        // With no texture wanted, name 0 must be bound as well as texturing disabled.
        GLint bound = w.texture < 0 ? 0 : static_cast<GLint>(textures[w.texture]->GetName());
        EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), bound);
    }

    std::unique_ptr<Render::Texture> textures[2];
};

TEST_F(StateCache, TheFirstRequestOfEachItemReachesOpenGL) {
    // Opening leaves blending off and texturing on, while the cache's initial record says
    // blending on and no texture: the first requests must still be sent.
    Request({false, true, true, -1});
    ExpectGLHolds({false, true, true, -1});
}

TEST_F(StateCache, OpenGLHoldsTheWantedStateAfterEveryChange) {
    // The steps include an exact repeat (third and fourth), changes of one item alone, such as
    // texture 0 to 1 with all else on, and moves to and from no texture.
    const Wanted steps[] = {
        {true, true, false, 0},   {true, false, false, 0},  {false, false, true, 1}, {false, false, true, 1},
        {false, true, false, -1}, {true, true, true, 0},    {true, true, true, 1},   {false, false, false, -1},
        {false, false, true, 0},  {false, false, false, 0},
    };
    int step = 0;
    for (const Wanted& w : steps) {
        // The checks sit in a shared helper, so a failure's line number alone would not tell which
        // step it belongs to.
        SCOPED_TRACE(step++);
        Request(w);
        ExpectGLHolds(w);
    }
}

TEST_F(StateCache, AnItemThatDidNotChangeIsNotSentAgain) {
    Request({false, true, false, 0});
    // Changed behind the cache without telling it: the same request again sends nothing.
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_ALPHA_TEST);
    Request({false, true, false, 0});
    // The altered values must still be there: had the second request been sent, texture 0's name
    // would be bound and the alpha test off.
    EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_TRUE(IsEnabled(GL_ALPHA_TEST));
}

TEST_F(StateCache, MakingOrUpdatingATextureLeavesTheBoundTextureUnknown) {
    Request({false, true, false, 0});
    std::unique_ptr<Render::Texture> made(MakeTexture());  // binds itself
    // The request equals the previous one. If the cache still trusted its record it would skip the
    // bind and leave the new texture bound.
    Request({false, true, false, 0});
    ExpectGLHolds({false, true, false, 0});

    bitmap32 bitmap(4, 4);
    std::fill(bitmap.pixels, bitmap.pixels + 16, 0u);
    textures[1]->Update(bitmap);  // binds textures[1]
    Request({false, true, false, 0});
    ExpectGLHolds({false, true, false, 0});
}

TEST_F(StateCache, ATextureMadeWhereAFreedOneLivedIsStillBound) {
    // Building both textures in one buffer guarantees equal addresses, which heap allocation would
    // not. A cache that recognised textures by pointer alone would take the second for the first.
    alignas(Render::OGLTexture) unsigned char storage[sizeof(Render::OGLTexture)];
    bitmap32 bitmap(4, 4);
    std::fill(bitmap.pixels, bitmap.pixels + 16, 0xffffffffu);
    auto* first = new (storage) Render::OGLTexture(bitmap, "", {false, false, false, false});
    Render::SetTexture(first);
    Render::ApplyState();
    // Objects made by placement new are ended by an explicit destructor call, not delete. The
    // destructor must also withdraw the texture from the wanted state.
    first->~OGLTexture();
    EXPECT_EQ(Render::GetWantedTexture(), nullptr);

    auto* second = new (storage) Render::OGLTexture(bitmap, "", {false, false, false, false});
    // Second was bound when it was made. Binding another name here means the final check passes
    // only if the request really binds second again.
    std::unique_ptr<Render::Texture> other(MakeTexture());  // binds another name after it
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(storage));
    Render::SetTexture(second);
    Render::ApplyState();
    EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(second->GetName()));
    EXPECT_TRUE(IsEnabled(GL_TEXTURE_2D));
    Render::SetTexture(nullptr);
    second->~OGLTexture();
}

TEST_F(StateCache, FillScreenLeavesTheCacheInStepWithBlending) {
    Request({false, true, true, -1});
    Render::FillScreen(0x80000000u);
    EXPECT_FALSE(IsEnabled(GL_BLEND));
    // FillScreen left blending off, so this repeated request must switch it back on rather than be
    // skipped as unchanged.
    Request({false, true, true, -1});
    ExpectGLHolds({false, true, true, -1});
}

TEST_F(StateCache, ReopeningTheVideoModeSendsEveryItemAgain) {
    Request({true, false, true, 0});
    Render::SetVideoMode(800, 600);  // sets the context's defaults anew
    // The same request comes before and after the reopening; a cache that kept its old record
    // would send nothing and the new defaults would remain.
    Request({true, false, true, 0});
    ExpectGLHolds({true, false, true, 0});
}

}  // namespace
