#pragma once
// Textures: a bitmap32 turned into an OpenGL texture with an optional chain of mip levels.
// Images wider than 256 or taller than 511 pixels are halved until they fit. An image taller
// than a power of two carries hand-made mip levels stacked below its top power-of-two rows:
// level 1 in the left part of the next H/2 rows, level 2 in the H/4 rows after those, and so on.

#include "core/RenderError.h"
#include "core/Texture.h"

namespace Render {

// How a texture is built.
struct TextureFlags {
    bool alpha;    // internal format GL_RGBA4, else GL_RGB
    bool mip;      // build mip levels (only while "MIPMapping" is on)
    bool tile;     // wrap with GL_REPEAT, else with the driver's clamp mode
    bool sharpen;  // generated levels are sharpened with a weight falling by level
};

class OGLTexture : public Texture {
public:
    // Builds from bitmap, which is shrunk in place when it is too large. name is the file the
    // bitmap came from (empty for a bitmap in memory), for the console line on shrinking.
    OGLTexture(bitmap32& bitmap, const char* name, TextureFlags flags);
    ~OGLTexture() override;
    OGLTexture(const OGLTexture&) = delete;
    OGLTexture& operator=(const OGLTexture&) = delete;

    void Update(const bitmap32& bitmap) override;
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int GetTexelCount() const override { return texelCount; }
    GLuint GetName() const override { return name; }
    bool IsMipmapped() const { return mipmapped; }

private:
    void Init(bitmap32& bitmap, const char* fileName, TextureFlags flags);
    // A new GL name, bound, with the texture's wrap and filters; no storage yet.
    void MakeName();
    // Every level below level 0 (the first stackedLevels from the rows below it, the rest filtered);
    // returns their texels.
    int UploadLevels(const bitmap32& bitmap, int stackedLevels, bool sharpen);

    int height = 0;
    int width = 0;
    int texelCount = 0;
    GLuint name = 0;
    bool mipmapped = false;
    GLint internalFormat = GL_RGB;
    GLint wrap = GL_REPEAT;
    GLint magFilter = GL_LINEAR;
    GLint minFilter = GL_NEAREST;
};

// A texture from the PSD file fileName (read through the mountain prefix); throws
// NewTextureError when the file cannot be read. The caller owns the texture.
Texture* NewTexture(const char* fileName, bool alpha, bool mip, bool tile, bool sharpen);
// A texture from a bitmap the caller keeps; a bitmap over the size limits is shrunk in place.
Texture* NewTextureFromBitmap(bitmap32* bitmap, bool alpha, bool mip, bool tile, bool sharpen);

}  // namespace Render
