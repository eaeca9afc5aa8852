#include "game/AttractMode.h"

namespace AttractMode {

void UpdateDemo(const InputSample&) {}

void StopDemo() {}

}  // namespace AttractMode
