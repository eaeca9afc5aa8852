#pragma once
// The local high scores: per mountain the best score of each of runs 0..19 with the name of the
// player who made it, in the text file "PROGDIR:PlayerData/<mountain>.local-hs.txt". Per filled
// entry, in run order: "<run + 1> 1 <value>", the player's name and a second text ("---"), each
// on a line of its own, and an empty line. The 1 is the entry's kind; only kind 1 is read.

#include <cstdio>

namespace LocalHighScores {

constexpr int RunCount = 20;
constexpr int Kind = 1;
constexpr int MaxNameLength = 49;
constexpr int MaxTextLength = 79;  // of the second text read back

// Empty all entries (start-up, shut-down, early in each mountain load).
void Open();
void Close();
void Clear();

// Reads the loaded mountain's file (a missing one leaves the table empty; a bad entry ends the
// reading with a console line, the entries before it kept).
void Load();
// A score of player (its first 49 characters, up to any line break) on run 0..19 that beats the
// entry's (an empty entry is beaten by any) replaces it, and the mountain's file is written anew
// through a temporary of its own; a failed write is a console line, the table keeps the score.
// Other runs (a heli-drop's -1 too) and equal or lower values change nothing.
void Submit(const char* player, int run, int value);
// The entry's value and player name: 0 and null unless kind is 1, run is 0..19 and it is filled.
int GetValue(int run, int kind);
const char* GetName(int run, int kind);

// The table's file format: Read empties the table and fills it from file, stopping at the first
// entry that is not three numbers, a name and a text, each ending in a line feed (false then).
// Write writes every filled entry; write errors stay on the stream (SafeFile's Commit sees them).
bool Read(FILE* file);
void Write(FILE* file);

}  // namespace LocalHighScores
