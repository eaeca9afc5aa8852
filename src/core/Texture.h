#pragma once
// A texture as drawing code and the render-state cache see it: an OpenGL texture name with its
// size. OGLTexture.h builds them from bitmaps and PSD files.

#include <GL/gl.h>

class bitmap32;

namespace Render {

class Texture {
public:
    virtual ~Texture() = default;
    // Re-uploads level 0 from a bitmap of the texture's width with at least its height in rows,
    // and rebuilds the mip levels (if any) with the 2x2 box filter, into fresh storage under a new
    // GL name (drawing queued before keeps reading the old contents, so it never waits for that
    // drawing). A bitmap of another size is refused with a console line and the texture stays as
    // it was.
    virtual void Update(const bitmap32& bitmap) = 0;

    virtual int GetWidth() const = 0;       // of level 0
    virtual int GetHeight() const = 0;      // of level 0: a power of two
    virtual int GetTexelCount() const = 0;  // texels of every level uploaded
    virtual GLuint GetName() const = 0;     // the GL texture name, a new one after each Update
};

}  // namespace Render
