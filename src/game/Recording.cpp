#include "game/Recording.h"

namespace Recording {

int GetMode() { return ModeOff; }

bool IsSampleTick() { return false; }

uint8_t* AddRecord(int, int) { return nullptr; }

void FindRecord(int, const uint8_t** current, const uint8_t**, float*) { *current = nullptr; }

void SetMode(int, int) {}
void SelectSlot(int) {}
void SetScore(int) {}
void SetPlayerName(const char*) {}
void SetRunIndex(int) {}
void TruncateAt(int, int) {}
void AdvancePlayback(int) {}
int GetPlaybackTime() { return 0; }
bool HasData(int) { return false; }
bool IsPlaybackAtEnd() { return false; }
bool Load(const char*) { return false; }
void ListForMountain(const char*, NameCallback, void*) {}

}  // namespace Recording
