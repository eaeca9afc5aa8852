/*
 * Reports a failed assertion on stderr and ends the process, flushing first because abort need not
 * flush streams.
 */
#include "formats/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Assert {

void Fail(const char* condition, const char* fix, const char* file, int line) {
    fprintf(stderr, "%s:%d: Assertion failed: %s (%s)\n", file, line, condition, fix);
    fflush(stderr);
    abort();
}

}  // namespace Assert
