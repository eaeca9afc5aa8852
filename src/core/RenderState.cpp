/*
 * Drawing code writes its wishes into one record, and ApplyState compares them with a second
 * record of what was last sent, making GL calls just for the differences. A third record marks
 * which of those memories still hold; the Forget functions clear its flags, which makes the next
 * ApplyState send the item again. The records are shared file state, so a wish stays in force
 * until another call changes it.
 */
#include "core/RenderState.h"

#include "core/Texture.h"

#include <GL/gl.h>

namespace Render {
namespace {

struct StateRecord {
    bool alphaTest;
    bool depthTest;
    bool additiveBlend;
    Texture* texture;
};

// Which items of the current record are known to match OpenGL.
struct KnownItems {
    bool alphaTest;
    bool depthTest;
    bool additiveBlend;
    bool texture;
};

StateRecord wanted = {false, true, true, nullptr};
StateRecord current = wanted;
// All false, so the first ApplyState sends all four items although current starts out equal to
// wanted.
KnownItems known = {false, false, false, false};

void SetCapability(GLenum capability, bool on) {
    if (on) glEnable(capability);
    else glDisable(capability);
}

void SendAdditiveBlend(bool on) {
    if (on) {
        // The factors are set at each switch-on because code outside the cache may have left
        // others, as FillScreen does.
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
}

void SendTexture(const Texture* texture) {
    glBindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->GetName() : 0);
    SetCapability(GL_TEXTURE_2D, texture != nullptr);
}

}  // namespace

void EnableAlphaTest() { wanted.alphaTest = true; }
void DisableAlphaTest() { wanted.alphaTest = false; }
void EnableZBuffer() { wanted.depthTest = true; }
void DisableZBuffer() { wanted.depthTest = false; }
void EnableAdditiveBlend() { wanted.additiveBlend = true; }
void DisableAdditiveBlend() { wanted.additiveBlend = false; }
void SetTexture(Texture* texture) { wanted.texture = texture; }
Texture* GetWantedTexture() { return wanted.texture; }

void ApplyState() {
    if (!known.alphaTest || wanted.alphaTest != current.alphaTest) {
        SetCapability(GL_ALPHA_TEST, wanted.alphaTest);
        current.alphaTest = wanted.alphaTest;
        known.alphaTest = true;
    }
    if (!known.depthTest || wanted.depthTest != current.depthTest) {
        SetCapability(GL_DEPTH_TEST, wanted.depthTest);
        current.depthTest = wanted.depthTest;
        known.depthTest = true;
    }
    if (!known.additiveBlend || wanted.additiveBlend != current.additiveBlend) {
        SendAdditiveBlend(wanted.additiveBlend);
        current.additiveBlend = wanted.additiveBlend;
        known.additiveBlend = true;
    }
    if (!known.texture || wanted.texture != current.texture) {
        SendTexture(wanted.texture);
        current.texture = wanted.texture;
        known.texture = true;
    }
}

void ForgetState() { known = {false, false, false, false}; }
void ForgetBlend() { known.additiveBlend = false; }
void ForgetTexture() { known.texture = false; }

void ForgetDestroyedTexture(const Texture* texture) {
    // Cleared whichever texture dies: a later Texture may get the same address, and the pointer
    // comparison in ApplyState would then skip its bind.
    known.texture = false;
    if (wanted.texture == texture) wanted.texture = nullptr;
}

}  // namespace Render
