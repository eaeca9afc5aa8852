#include "core/Sound.h"

#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/Utility.h"
#include "core/WavHeader.h"
#include "platform/ProgDir.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Sound {
namespace {

const int Frequency = 44100;
const int OutputChannels = 2;
const int BufferSamples = 1024;
const double CurveScale = 73.91104179215006;  // (e - 1) times this is 127
const float Audible = 0.001f;
const float PercentToByte = 2.55f;
const int MusicKinds = 3;
const char* const MusicFormats[MusicKinds] = {
    "PROGDIR:musicsogg/track%02d.ogg", "PROGDIR:musicsmod/track%02d.mod", "PROGDIR:musicsxm/track%02d.XM"};

struct CachedSample {
    std::string name;
    Mix_Chunk* chunk;
};

bool opened = false;
bool musicEnabled = false;
Mix_Music* currentMusic = nullptr;
int musicKind = 0;
// In the mixer's units, 0..MIX_MAX_VOLUME.
int masterVolume = MIX_MAX_VOLUME;
int effectsVolume = MIX_MAX_VOLUME;
int musicVolume = MIX_MAX_VOLUME;
std::vector<CachedSample> cache;  // newest last

int MixerOfByte(int volume) { return std::clamp(volume, 0, 255) * MIX_MAX_VOLUME / 255; }

int UnderMaster(int volume) { return volume * masterVolume / MIX_MAX_VOLUME; }

// Effects are scaled through their chunks' volumes, so a channel's own volume stays the
// effect's, whichever channel it lands on.
void ApplyEffectsVolume() {
    for (CachedSample& sample : cache) Mix_VolumeChunk(sample.chunk, UnderMaster(effectsVolume));
}

void ApplyMusicVolume() { Mix_VolumeMusic(UnderMaster(musicVolume)); }

bool IsChannelHandle(SoundHandle handle) { return opened && handle >= 1 && handle <= MixerChannels; }

Mix_Chunk* CachedOrLoaded(const char* name) {
    for (auto sample = cache.rbegin(); sample != cache.rend(); ++sample)
        if (sample->name == name) return sample->chunk;
    Utility::FilePtr file(fopen(name, "rb"));
    if (!file) return nullptr;
    // SDL's WAV loader trusts the header (0 channels or an absurd rate crash it, a data size
    // past the end has it allocate that much): ours checks it first.
    std::string problem;
    if (!WavHeader::CheckForMixer(file.get(), &problem)) {
        Console::Printf("Sound '%s' refused: %s.", name, problem.c_str());
        return nullptr;
    }
    rewind(file.get());
    SDL_RWops* stream = SDL_RWFromFP(file.get(), 1);
    if (stream == nullptr) return nullptr;
    file.release();  // the stream closes it
    Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 1);
    if (chunk == nullptr) return nullptr;
    Mix_VolumeChunk(chunk, UnderMaster(effectsVolume));
    cache.push_back({name, chunk});
    return chunk;
}

void FreeCurrentMusic() {
    if (currentMusic == nullptr) return;
    Mix_HaltMusic();
    Mix_FreeMusic(currentMusic);
    currentMusic = nullptr;
}

// The mixer volume of an optional percentage setting; full when it is not set.
int MixerVolumeOfSetting(const char* name) {
    return Config::GetString(name) != nullptr ? MixerVolumeOfPercent(Config::GetFloat(name)) : MIX_MAX_VOLUME;
}

}  // namespace

void Open() {
    if (opened || !Config::GetBool("Sound")) return;
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) Console::Printf("Mix_Init failed: %s", Mix_GetError());
    int result = Mix_OpenAudio(Frequency, AUDIO_S16SYS, OutputChannels, BufferSamples);
    if (result < 0) {
        Console::Printf("Mix_OpenAudio returned %d, %s", result, Mix_GetError());
        return;
    }
    Mix_AllocateChannels(MixerChannels);
    opened = true;
    musicEnabled = true;
    masterVolume = MixerVolumeOfSetting("MasterVolume");
    effectsVolume = MixerVolumeOfSetting("SFXVolume");
    musicVolume = MIX_MAX_VOLUME;
    ApplyMusicVolume();
    musicKind = Config::GetInt("CDAudioFiles");
}

void Close() {
    if (!opened) return;
    FreeCurrentMusic();
    musicEnabled = false;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (CachedSample& sample : cache) Mix_FreeChunk(sample.chunk);
    cache.clear();
    // No Mix_Quit: SDL_mixer 1.2 frees its sound-font list there without forgetting it, so a
    // second open and close in one process would free it twice. Mix_Init is idempotent and
    // its decoders hold nothing past the process.
    Mix_CloseAudio();
    opened = false;
}

bool IsOpen() { return opened; }

SoundHandle Play(const char* name, const SoundParams& params) {
    if (!opened) return 0;
    // Effects are files of the data directory, named plainly; names can come from scripts, so
    // nothing that leads elsewhere is opened.
    if (!Utility::IsPlainName(name)) {
        Console::Printf("Sound '%s' is not a file name of the data directory.", name);
        return 0;
    }
    Mix_Chunk* chunk = CachedOrLoaded(name);
    if (chunk == nullptr) return 0;
    // Under the audio lock, so no buffer mixes the new effect at the channel's old volume.
    SDL_LockAudio();
    int channel = Mix_PlayChannelTimed(-1, chunk, params.loop ? -1 : 0, -1);
    if (channel >= 0) Mix_Volume(channel, ChannelVolume(params.volume));
    SDL_UnlockAudio();
    return channel >= 0 ? channel + 1 : 0;
}

void SetChannelVolume(SoundHandle handle, const SoundParams& params) {
    if (IsChannelHandle(handle)) Mix_Volume(handle - 1, ChannelVolume(params.volume));
}

void StopChannel(SoundHandle handle) {
    if (IsChannelHandle(handle)) Mix_HaltChannel(handle - 1);
}

int ChannelVolume(float volume) {
    if (!(volume >= Audible)) return 0;
    double v = std::min(volume, 1.0f);
    return static_cast<int>((exp(v) - 1.0) * CurveScale);
}

int MixerVolumeOfPercent(float percent) {
    float clamped = percent >= 0.0f ? std::min(percent, 100.0f) : 0.0f;  // NaN counts as 0
    float product = clamped * PercentToByte;
    return MixerOfByte(static_cast<int>(product));
}

void SetMasterVolume(int volume) {
    if (!opened) return;
    masterVolume = MixerOfByte(volume);
    ApplyEffectsVolume();
    ApplyMusicVolume();
}

void SetSFXVolume(int volume) {
    if (!opened) return;
    effectsVolume = MixerOfByte(volume);
    ApplyEffectsVolume();
}

void SetMusicVolume(int volume) {
    if (!opened) return;
    musicVolume = MixerOfByte(volume);
    ApplyMusicVolume();
}

void SetMusicFormat(int kind) { musicKind = kind; }

std::string MusicFileName(int track) {
    if (musicKind < 0 || musicKind >= MusicKinds) return std::string();
    char name[64];
    snprintf(name, sizeof name, MusicFormats[musicKind], track);
    return name;
}

void PlayMusicTrack(int track) {
    if (!musicEnabled) return;
    FreeCurrentMusic();
    std::string name = MusicFileName(track);
    if (name.empty()) return;
    Mix_Music* music = Mix_LoadMUS(ProgDir::Translate(name.c_str()).c_str());
    if (music == nullptr) return;
    if (Mix_PlayMusic(music, 0) < 0) {
        Console::Printf("Mix_PlayMusic failed: %s", Mix_GetError());
        Mix_FreeMusic(music);
        return;
    }
    currentMusic = music;
}

int MusicState() {
    if (!musicEnabled) return MusicDisabled;
    return Mix_PlayingMusic() ? MusicPlaying : MusicStopped;
}

int GetMusicTrackCount() { return MusicTrackCount; }

const char* GetCDAudioPath() { return ""; }

}  // namespace Sound
