/*
 * Formats a failure's text into the exception's own buffer; vsnprintf cuts and terminates what is
 * too long.
 */
#include "core/Error.h"

#include <cstdio>

Error::Error() { message[0] = '\0'; }

Error::Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Format(format, args);
    va_end(args);
}

void Error::Format(const char* format, va_list args) {
    vsnprintf(message, sizeof message, format, args);
}
