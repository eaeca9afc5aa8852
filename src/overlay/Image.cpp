#include "overlay/Image.h"

#include "core/ScreenCapture.h"
#include "overlay/Overlay.h"

namespace Image {
namespace {

// The 44-byte image chunk. The texture is a 32-bit handle: the chunk's queue index into
// queuedTextures, so the record keeps its size on a 64-bit machine.
struct ImageChunk {
    OverlayChunk header;
    int32_t x, y, width, height;
    int32_t u, v;
    float scale;
    uint32_t texture;
    uint32_t colour;
};
static_assert(sizeof(ImageChunk) == 44, "an image chunk is 44 bytes");

Render::Texture* queuedTextures[Overlay::QueueBytes / 4];

}  // namespace

void Open() { Overlay::RegisterChunkRenderer(Overlay::ImageChunk, RenderChunk); }

void Close() {}

void Draw(int x, int y, int width, int height, Render::Texture* texture, int u, int v, uint32_t colour, float scale) {
    OverlayChunk* chunk = Overlay::AllocChunk(sizeof(ImageChunk), Overlay::ImageChunk);
    if (chunk == nullptr) return;
    ImageChunk* image = reinterpret_cast<ImageChunk*>(chunk);
    int index = Overlay::GetChunkIndex(chunk);
    queuedTextures[index] = texture;
    image->x = x;
    image->y = y;
    image->width = width;
    image->height = height;
    image->u = u;
    image->v = v;
    image->scale = scale;
    image->texture = static_cast<uint32_t>(index);
    image->colour = colour;
}

void RenderChunk(const OverlayChunk* chunk) {
    const ImageChunk* image = reinterpret_cast<const ImageChunk*>(chunk);
    Render::BlitImage(image->x, image->y, image->width, image->height, queuedTextures[image->texture], image->u,
                      image->v, image->colour, image->scale);
}

}  // namespace Image
