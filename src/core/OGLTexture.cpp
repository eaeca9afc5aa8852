#include "core/OGLTexture.h"

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/GrowBuffer.h"
#include "core/Psd.h"
#include "core/Render.h"
#include "core/RenderState.h"
#include "formats/Assert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Render {
namespace {

const int MaxWidth = 256;
const int MaxHeight = 511;
// Pixels are R<<24 | G<<16 | B<<8 | A as native words: this type hands OpenGL the bytes R, G, B, A.
const GLenum PixelType = GL_UNSIGNED_INT_8_8_8_8;

// Two pixel buffers shared by every build and update. A takes the halved image while shrinking
// and the odd mip levels, B the even ones, so a level is never filtered in place.
GrowBuffer<uint32_t> scratchA;
GrowBuffer<uint32_t> scratchB;

int Half(int size) { return size > 1 ? size / 2 : 1; }

size_t PixelCount(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

int LargestPowerOfTwoAtMost(int size) {
    int power = 1;
    while (power <= size / 2) power *= 2;
    return power;
}

// The one bits directly below the highest one bit: each is a hand-made level stacked below level 0.
int StackedLevelCount(int height) {
    int count = 0;
    for (int bit = LargestPowerOfTwoAtMost(height) / 2; bit > 0 && (height & bit) != 0; bit /= 2) ++count;
    return count;
}

// The finer generated levels fade toward zero: 1 for level 1, 2/3, 1/3, then 0.
float SharpenWeight(int level) {
    float weight = 1.0f - static_cast<float>(level - 1) / 3.0f;
    return std::clamp(weight, 0.0f, 1.0f);
}

void ShrinkToLimits(bitmap32& bitmap, const char* name) {
    while (bitmap.height > MaxHeight || bitmap.width > MaxWidth) {
        Console::Printf("OGLTexture::Init(): shrinking bitmap '%s' from (%d x %d)\n", name, bitmap.width,
                        bitmap.height);
        int halfWidth = Half(bitmap.width);
        int halfHeight = Half(bitmap.height);
        uint32_t* halved = scratchA.Reserve(PixelCount(halfWidth, halfHeight));
        Bitmap::Halve(bitmap.width, bitmap.height, bitmap.pixels, halved);
        std::copy(halved, halved + PixelCount(halfWidth, halfHeight), bitmap.pixels);
        bitmap.width = halfWidth;
        bitmap.height = halfHeight;
    }
}

// Room for the whole chain below a width x height level 0: every odd level fits in level 1's
// size and every even one in level 2's.
void ReserveMipScratch(int width, int height) {
    int width1 = Half(width), height1 = Half(height);
    scratchA.Reserve(PixelCount(width1, height1));
    scratchB.Reserve(PixelCount(Half(width1), Half(height1)));
}

void CopyStackedLevel(const bitmap32& bitmap, int firstRow, int width, int height, uint32_t* destination) {
    for (int row = 0; row < height; ++row) {
        const uint32_t* source = bitmap.pixels + PixelCount(bitmap.width, firstRow + row);
        std::copy(source, source + width, destination + PixelCount(width, row));
    }
}

// Makes every level below level 0 (the first height rows of bitmap) down to 1 x 1: the first
// stackedLevels copied from the rows below level 0, the rest filtered from the level above.
// Calls upload(level, width, height, pixels) for each; returns the texels made.
template <typename Upload>
int BuildMipChain(const bitmap32& bitmap, int height, int stackedLevels, bool sharpen, Upload upload) {
    ReserveMipScratch(bitmap.width, height);
    const uint32_t* source = bitmap.pixels;
    int sourceWidth = bitmap.width, sourceHeight = height;
    int nextStackedRow = height;
    int texels = 0;
    for (int level = 1; sourceWidth > 1 || sourceHeight > 1; ++level) {
        int levelWidth = Half(sourceWidth), levelHeight = Half(sourceHeight);
        uint32_t* destination = level % 2 == 1 ? scratchA.Data() : scratchB.Data();
        if (level <= stackedLevels) {
            CopyStackedLevel(bitmap, nextStackedRow, levelWidth, levelHeight, destination);
            nextStackedRow += levelHeight;
        } else if (sharpen) {
            Bitmap::HalveSharpened(sourceWidth, sourceHeight, source, destination, SharpenWeight(level));
        } else {
            Bitmap::Halve(sourceWidth, sourceHeight, source, destination);
        }
        upload(level, levelWidth, levelHeight, destination);
        texels += levelWidth * levelHeight;
        source = destination;
        sourceWidth = levelWidth;
        sourceHeight = levelHeight;
    }
    return texels;
}

}  // namespace

OGLTexture::OGLTexture(bitmap32& bitmap, const char* fileName, TextureFlags flags) {
    Init(bitmap, fileName, flags);
}

OGLTexture::~OGLTexture() {
    glDeleteTextures(1, &name);
    ForgetDestroyedTexture(this);
}

void OGLTexture::Init(bitmap32& bitmap, const char* fileName, TextureFlags flags) {
    mipmapped = flags.mip && Config::GetBool("MIPMapping");
    ShrinkToLimits(bitmap, fileName);
    width = bitmap.width;
    height = LargestPowerOfTwoAtMost(bitmap.height);
    texelCount = width * height;
    internalFormat = flags.alpha ? GL_RGBA4 : GL_RGB;
    wrap = flags.tile ? GL_REPEAT : static_cast<GLint>(GetClampMode());
    magFilter = static_cast<GLint>(GetMinFilter());
    minFilter = mipmapped ? static_cast<GLint>(GetMipMinFilter()) : GL_NEAREST;

    MakeName();
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GetTextureEnvMode()));
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, PixelType, bitmap.pixels);
    if (mipmapped) texelCount += UploadLevels(bitmap, StackedLevelCount(bitmap.height), flags.sharpen);
}

void OGLTexture::MakeName() {
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    ForgetTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

int OGLTexture::UploadLevels(const bitmap32& bitmap, int stackedLevels, bool sharpen) {
    const GLint format = internalFormat;
    return BuildMipChain(bitmap, height, stackedLevels, sharpen,
                         [format](int level, int levelWidth, int levelHeight, const uint32_t* pixels) {
                             glTexImage2D(GL_TEXTURE_2D, level, format, levelWidth, levelHeight, 0, GL_RGBA,
                                          PixelType, pixels);
                         });
}

void OGLTexture::Update(const bitmap32& bitmap) {
    // Images can come from data files: one of another size is refused rather than read past its end.
    if (bitmap.width != width || bitmap.height < height) {
        Console::Printf("Texture::Update(): a %d x %d bitmap does not fit a %d x %d texture\n", bitmap.width,
                        bitmap.height, width, height);
        return;
    }
    // Fresh storage under a new name, not glTexSubImage2D into the old: Mesa's software renderer
    // makes a write into storage that drawing has read wait until all drawing queued so far is
    // rasterised (it keeps such references for many frames), and node textures are re-filled in
    // the middle of a frame. Drawing queued before still reads the old contents.
    glDeleteTextures(1, &name);
    MakeName();
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, PixelType, bitmap.pixels);
    if (mipmapped) UploadLevels(bitmap, 0, false);
}

Texture* NewTexture(const char* fileName, bool alpha, bool mip, bool tile, bool sharpen) {
    std::unique_ptr<bitmap32> bitmap(LoadPSD(fileName));
    if (bitmap == nullptr) throw NewTextureError(fileName);
    return new OGLTexture(*bitmap, fileName, {alpha, mip, tile, sharpen});
}

Texture* NewTextureFromBitmap(bitmap32* bitmap, bool alpha, bool mip, bool tile, bool sharpen) {
    KESTRUNE_ASSERT(bitmap != nullptr, "NewTextureFromBitmap needs a bitmap: load or make one first");
    return new OGLTexture(*bitmap, "", {alpha, mip, tile, sharpen});
}

}  // namespace Render
