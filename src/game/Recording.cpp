#include "game/Recording.h"

namespace Recording {

int GetMode() { return ModeOff; }

bool IsSampleTick() { return false; }

uint8_t* AddRecord(int, int) { return nullptr; }

void FindRecord(int, const uint8_t** current, const uint8_t**, float*) { *current = nullptr; }

}  // namespace Recording
