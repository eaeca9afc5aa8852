/*
 * Expands PackBits data, in which a control byte announces either literal bytes or one repeated
 * byte, straight from a file into a caller's buffer of at least count bytes.
 */
#include "formats/PsdFormat.h"

#include <cstring>

namespace PSD {

size_t DecodePackBits(FILE* file, uint8_t* out, size_t count) {
    size_t produced = 0;
    while (produced < count) {
        int control = getc(file);
        if (control == EOF) break;
        // Control 2 copies the next 3 bytes.
        if (control < 128) {
            for (int i = 0; i <= control; ++i) {
                int byte = getc(file);
                if (byte == EOF) return produced;
                if (produced < count) out[produced++] = static_cast<uint8_t>(byte);
            }
        } else if (control > 128) {
            int byte = getc(file);
            if (byte == EOF) break;
            // Control 254 repeats the next byte 257 - 254 = 3 times; 128 matches neither branch
            // and produces nothing.
            size_t run = static_cast<size_t>(257 - control);
            if (run > count - produced) run = count - produced;
            memset(out + produced, byte, run);
            produced += run;
        }
    }
    return produced;
}

}  // namespace PSD
