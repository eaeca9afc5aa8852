#pragma once
// The game's music: the tracks one after another in a shuffled order, a caption with the
// track's title for a few seconds when one starts, and the music volume moved smoothly between
// silent, lowered (under menus and play) and full at the screens' request. F2 shows the caption
// again, F3 and F4 go to the previous and the next track. Captions come from "cdaindex.txt";
// the program draws the current one (app/MusicCaption.h) from GetCaptionTime and
// GetCurrentCaption.

struct InputSample;

namespace Music {

constexpr int MaxTracks = 30;
constexpr int CaptionMs = 8000;
constexpr int RampMs = 1500;

// One track's caption: its title and three more lines, any of them empty.
struct Caption {
    char title[50];
    char second[50];
    char third[80];
    char fourth[80];
};

enum Level { Silent, Lowered, Full };

// When "Music" is on: music volume 0, the full and lowered levels from "CDAudioVolume" (a
// percentage, clamped to 0..100), the Lua function music_play_next, the track count from the
// sound module and, with tracks, a new shuffle with the captions. Starts silent.
void Open();
void Close();
bool IsOpen();

// A new shuffled order of the tracks, and their captions read from "cdaindex.txt" in the
// working directory or from the file the setting "TestCDAIndex" names.
void LoadTrackIndex();
// The next track in the order (the first after Open), with its caption shown.
void PlayNext();
// The track before the current one in the order, wrapping from the first to the last.
void PlayPrevious();
// Shows the current track's caption again; nothing before the first track.
void ShowCaption();

// Per tick: the volume ramp, the caption timer, a poll of the sound module every second that
// starts the next track a second after one ends (unless silent), and the keys F2, F3, F4.
void Tick(const InputSample& sample);

// Start a 1500 ms ramp to that level; nothing when closed or already at (or ramping to) it.
void RampToFull();
void RampToLow();
void RampToSilence();
// New full level 0..255 (clamped; lowered is 0.82 of it), reached in 50 ms when the current
// level is not silent.
void SetVolume(int volume);

// The caption timer: ms the current caption has left (it fades in and out over its last and
// first second).
int GetCaptionTime();
// The caption of the current track; null before the first track.
const Caption* GetCurrentCaption();
// The caption record of track 1..MaxTracks as read from the index.
const Caption& GetTrackCaption(int track);
// The number of the current track (1-based); 0 before the first.
int GetCurrentTrack();
// Tracks in the order (the sound module's count, at most MaxTracks).
int GetTrackCount();
// The music volume 0..255 now, and the level the last ramp went to.
int GetVolume();
Level GetLevel();
// The volumes 0..255 of the full and lowered levels.
int GetFullVolume();
int GetLoweredVolume();

}  // namespace Music
