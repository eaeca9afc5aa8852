#pragma once
// The render-state cache: drawing code sets the state it wants (alpha test, depth test, additive
// blending, bound texture) and calls ApplyState, which sends OpenGL only what differs from what
// it last sent. Code that changes these states behind the cache must say so with the Forget
// calls, so the cache never believes OpenGL is in a state it is not.

namespace Render {

class Texture;

// Change the wanted record only; nothing reaches OpenGL before ApplyState.
void EnableAlphaTest();
void DisableAlphaTest();
void EnableZBuffer();
void DisableZBuffer();
void EnableAdditiveBlend();
void DisableAdditiveBlend();
// The texture to bind; null draws untextured.
void SetTexture(Texture* texture);

// Sends the wanted items that differ from OpenGL's (or whose OpenGL state is unknown), in the
// order alpha test, depth test, additive blend, texture.
void ApplyState();

// OpenGL's state of every item is unknown (after the context's defaults were set anew).
void ForgetState();
// OpenGL's blending is unknown (after code enabled or disabled GL_BLEND itself).
void ForgetBlend();
// The bound texture is unknown (after a bind or delete behind the cache).
void ForgetTexture();
// texture is being destroyed: the bound texture becomes unknown and a wanted texture that is
// this one becomes none.
void ForgetDestroyedTexture(const Texture* texture);

// The wanted texture (tests and code that restores state).
Texture* GetWantedTexture();

}  // namespace Render
