#pragma once
// Tracker songs (instruments, patterns of rows, an order list) for the demo music: the writers
// of the two tracker formats the game plays through SDL_mixer, MOD ("8CHN" ProTracker layout)
// and XM (FastTracker 2), and a renderer that plays a song to PCM the way a tracker does, from
// which the Ogg Vorbis version of the same music is made.

#include <cstdint>
#include <string>
#include <vector>

namespace TrackerModule {

const int Rows = 64;              // rows per pattern (MOD's fixed length; our XM patterns match)
const int MaxChannels = 32;
const int MaxInstruments = 31;    // MOD's limit
const int MaxPatterns = 128;
const int MaxOrder = 128;
// Notes are numbered as XM numbers them: 1 is C-0, 96 is B-7. NoteC4 plays a sample at
// ReferenceRate; a MOD file holds NoteC3 to NoteB5 only (its three octaves).
const int NoNote = 0;
const int NoteC3 = 37;
const int NoteC4 = 49;
const int NoteB5 = 72;
const int NoteOff = 97;           // release the channel's note (XM key off; MOD cuts it)
const int ReferenceRate = 8363;

struct Cell {
    uint8_t note = NoNote;  // NoNote, 1..96 or NoteOff
    uint8_t instrument = 0; // 0 none, else 1-based; a note without one replays the channel's last
    int8_t volume = -1;     // -1 none, else 0..64: the note's volume, or the channel's new volume
};

struct Instrument {
    std::string name;              // at most 22 characters are written
    std::vector<int16_t> samples;  // mono, played once (no loop)
    int volume = 64;               // 0..64, a note's volume when its cell gives none
    int panning = 128;             // 0 left, 128 centre, 255 right (XM and the renderer)
    int fadeout = 2048;            // after a note off, lost from 32768 per tick (XM and the renderer)
    float reverb = 0.0f;           // the renderer's room send, 0..1
};

struct Pattern {
    std::vector<Cell> cells;  // Rows x channels, row by row
};

struct Song {
    std::string title;        // at most 20 characters are written
    int channels = 8;         // 4, 6 or 8 for MOD; even and up to MaxChannels for XM
    int speed = 6;            // ticks per row
    int tempo = 125;          // a tick lasts 2.5 / tempo seconds
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::vector<int> order;   // indices into patterns, played once from first to last

    // Appends an empty pattern and returns its index.
    int AddPattern();
    Cell& At(int pattern, int row, int channel);
    const Cell& At(int pattern, int row, int channel) const;
};

// The song's playing time in seconds (every ordered row, speed and tempo as set).
double Seconds(const Song& song);

// Write song as a MOD or XM file; throw Error naming the file when the song does not fit the
// format (note range, counts, sample lengths) or a write fails.
void WriteMod(const char* path, const Song& song);
void WriteXm(const char* path, const Song& song);

// Plays song into interleaved stereo floats at rate (a tracker's semantics, XM's release), with
// each instrument's share sent through a room of the given size (0..1); tailSeconds of silence
// after the last row let notes and the room ring out.
std::vector<float> Render(const Song& song, int rate, float roomSize, float tailSeconds);

}  // namespace TrackerModule
