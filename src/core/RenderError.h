#pragma once
// What stops the render driver and the textures: Error kinds the image-model loader and main
// can tell apart.

#include "core/Error.h"

namespace Render {

// A mode SDL refuses, an OpenGL error at a checked level.
class RenderError : public Error {
public:
    explicit RenderError(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// A texture file that cannot be read: "Can't load bitmap named '<name>'.".
class NewTextureError : public RenderError {
public:
    explicit NewTextureError(const char* fileName);
    // The cause's message followed by "  filename: " and imageName (the image that needed it).
    NewTextureError(const NewTextureError& cause, const char* imageName);
};

}  // namespace Render
