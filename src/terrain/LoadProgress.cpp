/*
 * Keeps one callback pointer and calls it on each update when set.
 */
#include "terrain/LoadProgress.h"

namespace LoadProgress {
namespace {

Handler handler = nullptr;

}  // namespace

void SetHandler(Handler function) { handler = function; }

void Update() {
    if (handler != nullptr) handler();
}

}  // namespace LoadProgress
