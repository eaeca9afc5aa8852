#pragma once
// Run recordings: a stream of small records {length, kind, payload, length} after time stamps
// every 50 ms of game time, recorded while riding and played back later. What the game's other
// modules ask of the recorder is here.
//
// The recorder stands empty until its module lands: it is off, stamps nothing, holds no data,
// finds no recordings on disk and takes the run flow's, the demo's and the VCR's calls without
// effect, so a rewind has no recording to go back through.

#include <cstdint>

namespace Recording {

// Modes: 0 off, 1 playback paused, 2 recording stopped, 3 playing back, 4 recording.
constexpr int ModeOff = 0;
constexpr int ModeStopped = 2;
constexpr int ModeRecording = 4;

int GetMode();
// True when the last update wrote a time stamp: per-moment records are added only then.
bool IsSampleTick();
// Room for a record of kind with bytes of payload at the end of the data, for the caller to fill;
// null when it does not fit.
uint8_t* AddRecord(int bytes, int kind);
// The payload of the record of kind at or before the playback position (current; null when
// there is none), the next one after a later stamp (next; current when none) and the fraction of
// the way between their stamps.
void FindRecord(int kind, const uint8_t** current, const uint8_t** next, float* fraction);

// The run flow's calls. SetMode switches to a mode above at time (ms); SelectSlot picks the
// recording slot a new recording goes into; the score, player name and run index are kept with
// the recording.
void SetMode(int mode, int time);
void SelectSlot(int slot);
void SetScore(int score);
void SetPlayerName(const char* name);
void SetRunIndex(int run);
// Drops what was recorded after checkpointTime and lets the recording go on from now (ms).
void TruncateAt(int checkpointTime, int now);
// Moves the playback position by ms of game time (negative: backwards).
void AdvancePlayback(int ms);
// ms of game time recorded behind the playback position.
int GetPlaybackTime();
// The slot (0 or 1) holds records.
bool HasData(int slot);
// The last playback move ran into the end of the data.
bool IsPlaybackAtEnd();
// Loads the recording of that name into the current slot; false when it does not load.
bool Load(const char* name);
// Calls back with the name of each saved recording of that mountain.
using NameCallback = void (*)(const char* name, void* context);
void ListForMountain(const char* mountain, NameCallback callback, void* context);

}  // namespace Recording
