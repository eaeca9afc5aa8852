#pragma once
// Run recordings: a stream of small records {length n + 1, kind, n payload bytes, length n + 1}
// after time stamps (kind 0) every 50 ms of game time, recorded while riding into a memory buffer
// and played back from it. A playback position moves through the stamps; readers ask for the
// record of a kind around it with the fraction between two stamps. Two slots hold recordings
// (the run just ridden in 1, a loaded file in 0); one of them is current. A slot is saved as
// "PROGDIR:Recordings/<name>.qvr" and loaded again.

#include <cstdint>

namespace Recording {

// Modes: 0 off, 1 playback paused, 2 recording stopped (data kept, ready to be replayed or
// continued), 3 playing back, 4 recording.
constexpr int ModeOff = 0;
constexpr int ModePaused = 1;
constexpr int ModeStopped = 2;
constexpr int ModePlaying = 3;
constexpr int ModeRecording = 4;

constexpr int BufferSize = 300000;  // bytes of records a slot holds
constexpr int SlotCount = 2;
constexpr int StampKind = 0;
constexpr int StampSpacing = 50;  // ms of game time between stamps, on average
constexpr int FileVersion = 4;    // written; 1 to 4 are read
constexpr int MountainNameSize = 200;
constexpr int PlayerNameSize = 60;

// Registers the Lua functions recording_get_mode () and recording_set_mode (mode).
void Open();
void Close();
// Both slots empty and not playable; the playback position back at the start (every mountain load).
void Clear();

// Makes slot 0 or 1 current, with the playback time, read position and mode 0; others are ignored.
void SelectSlot(int slot);
int GetSelectedSlot();
// The slot (0 or 1) holds records.
bool HasData(int slot);
// The current slot is a finished or loaded recording that can be played.
bool IsPlayable();

int GetMode();
// The mode transitions at game time (ms): 4 starts a recording (or continues one stopped with
// 2 or still recording, with a stamp at once), 3 plays from the start (or resumes a pause), 1 or
// 2 pause a playback or stop a recording (the playback time then at its end), 0 turns the
// recorder off; other numbers change nothing.
void SetMode(int mode, int time);
// The tick's stamp rule while recording: a stamp when 50 ms have passed since the last one (with
// the carry of late ticks), as long as it fits. Nothing in the other modes.
void Update(int time);
// True when the last update wrote a time stamp: per-moment records are added only then.
bool IsSampleTick();
// Room for a record of kind with bytes (0..254) of payload at the end of the data, for the caller
// to fill; null (the data unchanged) when it does not fit.
uint8_t* AddRecord(int bytes, int kind);

// MovePlaybackTime when the current slot holds data.
void AdvancePlayback(int ms);
// Moves the playback time by ms (either way), never below the start nor past the last stamp
// (which sets the at-end flag).
void MovePlaybackTime(int ms);
int GetPlaybackTime();
// The last playback move ran into the end of the data.
bool IsPlaybackAtEnd();
// The payload of the record of kind after the stamp at or before the playback time (current;
// null, the rest untouched, when that stamp has none), the next one after a later stamp (next;
// current when none) and the fraction of the playback time between the two stamps (0 for none).
void FindRecord(int kind, const uint8_t** current, const uint8_t** next, float* fraction);
// Before a recording continues from an earlier moment: the data cut at the first stamp at or
// after game time (in the recording's time), and the recording's start moved so that game time
// now continues from there.
void TruncateAt(int time, int now);

// The current slot's score, player name (59 characters kept) and run index (-1 unknown).
void SetScore(int score);
int GetScore();
void SetPlayerName(const char* name);
const char* GetPlayerName();
void SetRunIndex(int runIndex);
int GetRunIndex();
// The current slot's records: its bytes and how many there are.
const uint8_t* GetData();
int GetLength();
// The current slot's mountain name (a recording started takes the loaded mountain's; a tool
// that rides without loading one names it after) and file version.
void SetMountainName(const char* mountain);
const char* GetMountainName();
int GetVersion();

// Saves the current slot (nothing when it is empty) as "Recordings/<name>.qvr", atomically; a
// failure is a console line and leaves any old file as it was. True when it was written.
bool Save(const char* name);
// Loads that recording into the current slot: playable, the recorder off and at the start. A
// file that does not open or is no valid recording is a console line, and the slot stays as it
// was; false then.
bool Load(const char* name);
// The recording of that name opens for reading.
bool Exists(const char* name);
// Calls back with the name (less ".qvr") of each regular file "Recordings/*.qvr" whose header is
// a recording's (signature, version 1 to 4) of that mountain (any case; a version 1 file names
// none and belongs to any).
using NameCallback = void (*)(const char* name, void* context);
void ListForMountain(const char* mountain, NameCallback callback, void* context);

}  // namespace Recording
