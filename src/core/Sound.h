#pragma once
// Sound effects and music playback over SDL_mixer. Opened only when the setting "Sound" is on;
// while closed every call is a no-op. Effects are WAV files, loaded once and cached until Close,
// played on the first free mixer channel; music is one track at a time from the folder of the
// kind "CDAudioFiles" chooses (0 Ogg Vorbis, 1 MOD, 2 XM).
//
// Volumes: an effect's channel volume comes from its 0..1 volume through a perceptual curve;
// "SFXVolume" scales every effect on top of that, "MasterVolume" scales effects and music.

#include <string>

// A playing effect: its mixer channel + 1; 0 means no sound.
using SoundHandle = int;

struct SoundParams {
    float volume;  // 0..1
    float pan;     // callers set 0 and pitch 1.0; SDL_mixer plays the chunk as it is, so the
    float pitch;   // sound layer reads neither
    bool loop;     // repeat until stopped
};

namespace Sound {

constexpr int MixerChannels = 32;  // four players' three looping drag sounds and room to spare
constexpr int MusicTrackCount = 14;

// Music states of MusicState.
constexpr int MusicDisabled = 0;
constexpr int MusicPlaying = 2;
constexpr int MusicStopped = 3;

// Opens the audio device (44100 Hz, 16-bit native order, stereo, 1024-sample buffer) when
// "Sound" is on, and sets the volumes from "MasterVolume" and "SFXVolume" and the music kind
// from "CDAudioFiles". A device that does not open leaves sound closed, with a console line.
void Open();
// Stops everything, frees the cached samples and closes the device; nothing when closed.
void Close();
bool IsOpen();

// Plays the WAV file name of the working directory (cached after its first load) on the first
// free channel at params.volume, looping when params.loop. 0 when closed, when name is not a
// plain file name (a console line says so), the file does not load or no channel is free.
SoundHandle Play(const char* name, const SoundParams& params);
// Sets the playing effect's volume from params.volume; nothing for handle 0 or when closed.
void SetChannelVolume(SoundHandle handle, const SoundParams& params);
// Halts the effect; nothing for handle 0 or when closed.
void StopChannel(SoundHandle handle);

// The mixer channel volume 0..127 of an effect volume 0..1: 0 below 0.001, else
// (int)((e^v - 1) * 73.91104179215006), so 0.5 gives 47 and 1 gives 127.
int ChannelVolume(float volume);
// The mixer volume 0..128 of a volume setting in percent: clamped to 0..100, times 2.55 in
// single precision truncated to 0..255, then scaled by 128/255 (100 gives 128, 80 gives 102).
int MixerVolumeOfPercent(float percent);

// Volumes 0..255 (clamped), each scaled by 128/255 into the mixer's range.
void SetMasterVolume(int volume);  // effects and music
void SetSFXVolume(int volume);     // effects
void SetMusicVolume(int volume);   // music (the music module's ramps set it)

// The music file kind: 0 Ogg Vorbis, 1 MOD, 2 XM; another kind names no files.
void SetMusicFormat(int kind);
// "PROGDIR:musicsogg/track%02d.ogg", "PROGDIR:musicsmod/track%02d.mod" or
// "PROGDIR:musicsxm/track%02d.XM" by the kind; empty for any other kind.
std::string MusicFileName(int track);
// Stops and frees the current track, then plays the track once when its file loads; a missing
// file is skipped silently. Nothing while closed.
void PlayMusicTrack(int track);
// MusicDisabled while closed, else MusicPlaying or MusicStopped.
int MusicState();
int GetMusicTrackCount();
// The directory in which the music's "cdaindex.txt" is looked up: the working directory ("").
const char* GetCDAudioPath();

}  // namespace Sound
