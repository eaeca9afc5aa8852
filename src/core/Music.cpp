/*
 * Plays shuffled music tracks and tracks their captions and volume, all from file-level state that
 * Open resets. Tick drives it: each call advances the volume ramp and the caption timer, about
 * once a second Poll asks the sound module for its state, and then the keys are handled. Poll, the
 * keys and the Lua function all start tracks through PlayNext, which moves position through order.
 * Lua must be open before Open, which registers a function there.
 */
#include "core/Music.h"

#include "core/Config.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/Sound.h"
#include "core/Utility.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace Music {
namespace {

const int VolumeChangeMs = 50;
const int PollMs = 1000;
// Polls are more than 1000 ms apart, so the first poll that finds the music stopped after one that
// saw it playing already meets this delay.
const int NextTrackDelayMs = 1001;
const double FullPerPercent = 2.5500000000000003;  // just above 2.55, so 100 gives 255 and 70 gives 178
const float LoweredShare = 0.82f;
const char IndexFile[] = "cdaindex.txt";
const long IndexReadLimit = 64 * 1024;  // thirty captions take a few kilobytes

// A volume change in progress, in volume units and ms; remaining 0 means there is none.
struct Ramp {
    int from = 0;
    int to = 0;
    int remaining = 0;
};

bool opened = false;
int trackCount = 0;
// The first trackCount entries are a permutation of the zero-based track indexes, which also index
// captions; the sound module is given the entry plus 1.
unsigned char order[MaxTracks];
// Index into order, -1 before the first track.
int position = -1;
Caption captions[MaxTracks];
int captionTime = 0;
int polledState = Sound::MusicStopped;
int pollTime = 0;
int lastPlayingTime = 0;
int fullVolume = 255;
int loweredVolume = 209;
int currentVolume = 0;
Ramp ramp;
Level level = Silent;

int LevelVolume(Level l) { return l == Silent ? 0 : l == Lowered ? loweredVolume : fullVolume; }

void SetLevels(int full) {
    fullVolume = std::clamp(full, 0, 255);
    // The cast cuts the fraction off: 255 gives 209 and 178 gives 145.
    loweredVolume = static_cast<int>(static_cast<float>(fullVolume) * LoweredShare);
}

int FullVolumeOfPercent(float percent) {
    double clamped = percent >= 0.0f ? std::min(percent, 100.0f) : 0.0f;  // NaN counts as 0
    return static_cast<int>(clamped * FullPerPercent);
}

void RampTo(Level target) {
    // level changes as soon as a ramp starts, so this test also ignores a repeated request while
    // the volume is still moving.
    if (!opened || level == target) return;
    ramp = {LevelVolume(level), LevelVolume(target), RampMs};
    level = target;
}

void AdvanceRamp(int step) {
    if (ramp.remaining <= 0) return;
    ramp.remaining -= step;
    float done = 1.0f;
    // An overshot ramp keeps done at 1 and so lands exactly on its target. With 750 ms left of a
    // ramp from 0 to 255, done is 0.5 and the volume 127.
    if (ramp.remaining < 0) ramp.remaining = 0;
    else done = 1.0f - static_cast<float>(ramp.remaining) * (1.0f / RampMs);
    currentVolume = static_cast<int>(static_cast<float>(ramp.from) + static_cast<float>(ramp.to - ramp.from) * done);
    Sound::SetMusicVolume(currentVolume);
}

// The caption index's characters, ending early if the file is far larger than any index.
class IndexReader {
public:
    explicit IndexReader(FILE* file) : file(file) {}
    int Get() { return left-- > 0 ? fgetc(file) : EOF; }
    void Unget(int c) {
        ungetc(c, file);
        // Gives the character's share of the limit back, since Get will count it again.
        ++left;
    }

private:
    FILE* file;
    long left = IndexReadLimit;
};

// Reads one line of at most size - 1 characters into out without its line end (the rest of a
// longer line is passed over, so it cannot spill into the next line); false at the end of file.
bool ReadLine(IndexReader& file, char* out, int size) {
    int length = 0;
    int c;
    bool any = false;
    while ((c = file.Get()) != EOF) {
        any = true;
        // Set any before this test: an empty line counts as read, and only the end of the file
        // gives false.
        if (c == '\n') break;
        if (length < size - 1) out[length++] = static_cast<char>(c);
    }
    // Removes the carriage return of a CRLF line end, so a line holding nothing else counts as
    // empty.
    if (length > 0 && out[length - 1] == '\r') --length;
    out[length] = '\0';
    return any;
}

// Passes over line feeds and carriage returns; false when the file ends.
bool SkipLineEnds(IndexReader& file) {
    int c;
    do c = file.Get();
    while (c == '\n' || c == '\r');
    if (c == EOF) return false;
    file.Unget(c);
    return true;
}

// Records in track order, each of up to four lines; an empty line ends a record early.
void ReadCaptions(IndexReader& file) {
    for (Caption& caption : captions) {
        // Blank lines between records are skipped here, so a track cannot be given an empty record
        // by leaving its lines blank.
        if (!SkipLineEnds(file)) return;
        struct Field {
            char* text;
            int size;
        } fields[4] = {{caption.title, sizeof caption.title},
                       {caption.second, sizeof caption.second},
                       {caption.third, sizeof caption.third},
                       {caption.fourth, sizeof caption.fourth}};
        for (Field& field : fields) {
            if (!ReadLine(file, field.text, field.size)) return;
            if (field.text[0] == '\0') break;
        }
    }
}

void Shuffle() {
    // Starts from the identity so that swapping can only reorder: each track stays in the order
    // exactly once.
    for (int i = 0; i < trackCount; ++i) order[i] = static_cast<unsigned char>(i);
    for (int swap = 0; swap < 2 * trackCount; ++swap)
        std::swap(order[Utility::RandomInt(trackCount)], order[Utility::RandomInt(trackCount)]);
}

// The poll of the sound module (steps of Tick); false when the tick ends with it.
bool Poll(int time) {
    pollTime = time;
    if (polledState == Sound::MusicDisabled) {
        if (Sound::MusicState() == Sound::MusicDisabled) return false;
        // The track count is read again only here and in Open; while music stays available it does
        // not change.
        trackCount = std::min(Sound::GetMusicTrackCount(), MaxTracks);
        if (trackCount <= 0) {
            polledState = Sound::MusicDisabled;
            return false;
        }
        LoadTrackIndex();  // the music has come back: a new shuffle
    }
    if (trackCount < 1) return false;
    polledState = Sound::MusicState();
    if (polledState == Sound::MusicPlaying) {
        lastPlayingTime = time;
    } else if (polledState == Sound::MusicStopped) {
        if (level != Silent && time - lastPlayingTime >= NextTrackDelayMs) PlayNext();
    } else {
        // Ends the tick without key handling. If the state was MusicDisabled, the next poll takes
        // the branch above and waits for the music to return.
        return false;
    }
    return true;
}

void HandleKeys() {
    if (Input::WasButtonPressed(ButtonF3)) PlayPrevious();
    else if (Input::WasButtonPressed(ButtonF4)) PlayNext();
    else if (Input::WasButtonPressed(ButtonF2)) ShowCaption();
}

int PlayNextFromLua() {
    PlayNext();
    return 0;
}

}  // namespace

void Open() {
    if (!Config::GetBool("Music")) return;
    // Silences the sound module to match currentVolume and level, which start at 0 and Silent.
    Sound::SetMusicVolume(0);
    SetLevels(FullVolumeOfPercent(Config::GetFloat("CDAudioVolume")));
    Lua::Register("music_play_next", PlayNextFromLua);
    opened = true;
    position = -1;
    captionTime = 0;
    pollTime = 0;
    lastPlayingTime = 0;
    currentVolume = 0;
    ramp = Ramp();
    level = Silent;
    polledState = Sound::MusicStopped;
    trackCount = std::min(Sound::GetMusicTrackCount(), MaxTracks);
    if (trackCount > 0) LoadTrackIndex();
    else polledState = Sound::MusicDisabled;
}

void Close() { opened = false; }

bool IsOpen() { return opened; }

void LoadTrackIndex() {
    Shuffle();
    // Clears captions from an earlier index, so tracks without a record, or a file that cannot be
    // opened, show empty text. The shuffle above stands either way.
    memset(captions, 0, sizeof captions);
    const char* testIndex = Config::GetString("TestCDAIndex");
    std::string path = testIndex != nullptr ? testIndex : std::string(Sound::GetCDAudioPath()) + IndexFile;
    Utility::FilePtr file(fopen(path.c_str(), "r"));
    if (!file) return;
    IndexReader reader(file.get());
    ReadCaptions(reader);
}

void PlayNext() {
    if (!opened || trackCount <= 0) return;
    // The modulo wraps to the first track after the last, and also brings a position left from a
    // larger track count back into range.
    position = (position + 1) % trackCount;
    Sound::PlayMusicTrack(order[position] + 1);
    captionTime = CaptionMs;
}

void PlayPrevious() {
    if (!opened || trackCount <= 0) return;
    // Steps back two because PlayNext adds one: with 5 tracks at position 0, -2 becomes 3 and
    // PlayNext plays position 4. The loop is needed for a single track, where one addition would
    // leave -1.
    position -= 2;
    while (position < 0) position += trackCount;
    PlayNext();
}

void ShowCaption() {
    if (opened && position >= 0) captionTime = CaptionMs;
}

void Tick(const InputSample& sample) {
    if (!opened) return;
    AdvanceRamp(sample.step);
    captionTime = std::max(0, captionTime - sample.step);
    if (sample.time - pollTime > PollMs) {
        if (!Poll(sample.time)) return;
    } else if (polledState == Sound::MusicDisabled) {
        // Between polls a disabled state ignores the keys as well.
        return;
    }
    HandleKeys();
}

void RampToFull() { RampTo(Full); }
void RampToLow() { RampTo(Lowered); }
void RampToSilence() { RampTo(Silent); }

void SetVolume(int volume) {
    SetLevels(volume);
    // Starts from the volume heard now, so a ramp under way is replaced. While silent the target
    // is 0, and the new levels count from the next ramp.
    ramp = {currentVolume, LevelVolume(level), VolumeChangeMs};
}

int GetCaptionTime() { return captionTime; }

const Caption* GetCurrentCaption() {
    // position can lie past the end when the track count shrank after music came back, so both
    // bounds are tested.
    return position >= 0 && position < trackCount ? &captions[order[position]] : nullptr;
}

// Numbers outside the range give the nearest record: 0 gives the first.
const Caption& GetTrackCaption(int track) { return captions[std::clamp(track, 1, MaxTracks) - 1]; }

int GetCurrentTrack() { return position >= 0 && position < trackCount ? order[position] + 1 : 0; }

int GetTrackCount() { return trackCount; }

int GetVolume() { return currentVolume; }

Level GetLevel() { return level; }

int GetFullVolume() { return fullVolume; }

int GetLoweredVolume() { return loweredVolume; }

}  // namespace Music
