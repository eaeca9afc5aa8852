/*
 * Measures milliseconds on the monotonic clock from a base taken at the first GetTicks, and sleeps
 * through usleep.
 */
#include "core/Timer.h"

#include <ctime>
#include <unistd.h>

namespace Timer {
namespace {

struct timespec Now() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

}  // namespace

int GetTicks() {
    static const struct timespec base = Now();  // thread-safe one-time initialisation
    struct timespec now = Now();
    // The nanosecond term may be negative: 1.9 s to 3.1 s gives 2000 - 800 = 1200.
    long long ms = (now.tv_sec - base.tv_sec) * 1000LL + (now.tv_nsec - base.tv_nsec) / 1000000LL;
    return static_cast<int>(ms);
}

void Sleep(int ms) {
    if (ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
}

}  // namespace Timer
