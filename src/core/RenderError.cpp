/*
 * Both error kinds build their text through the printf-style RenderError constructor;
 * NewTextureError passes names as %s arguments, so a percent sign in one stays plain text.
 */
#include "core/RenderError.h"

#include <cstdarg>

namespace Render {

RenderError::RenderError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Format(format, args);
    va_end(args);
}

NewTextureError::NewTextureError(const char* fileName) : RenderError("Can't load bitmap named '%s'.", fileName) {}

NewTextureError::NewTextureError(const NewTextureError& cause, const char* imageName)
    : RenderError("%s  filename: %s", cause.Message(), imageName) {}

}  // namespace Render
