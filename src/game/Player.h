#pragma once
// A player's profile: per mountain the last run the player completed and the best score of each
// run, kept in one player data file per profile, "PROGDIR:PlayerData/<name>.qvp". The file's
// reader and writer are PlayerFile's, below.
//
// The player data file, little-endian: the bytes "QVP", a version byte (3; 0 to 3 are read), the
// record count (32 bits), then per record the mountain's name and a line feed, its last completed
// run (32-bit signed, -1 for none, at most 29) and in version 3 the best scores of runs 0 to the
// last run (in version 2 of runs 0 to the last run - 1; none before).

#include <cstdio>
#include <string>
#include <vector>

class Player {
public:
    virtual ~Player() = default;

    // Writes the profile's file through a temporary of its own (creating "PROGDIR:PlayerData"
    // when missing). False, with a console line, when the file could not be written: the old one
    // then stays as it was.
    virtual bool Save() = 0;
    // Run 0..29 completed on the loaded mountain: its record's last run becomes the larger of the
    // two. The record is made when missing; other runs and no mountain change nothing.
    virtual void RunCompleted(int run) = 0;
    // Keeps score as the loaded mountain's best of run 0..29 when it beats the one held.
    virtual void SetHighScore(int run, int score) = 0;
    virtual const char* GetName() const = 0;
    // The last run completed on mountain (any case); -1 for none or a null mountain.
    virtual int GetLastRun(const char* mountain) const = 0;
    // A second text of the profile: none is kept, so always null.
    virtual const char* GetSecondText() const = 0;
    // The best score of run 0..29 on the loaded mountain; 0 for none or another run.
    virtual int GetHighScore(int run) = 0;

    // The profile of that name, loaded from its file; a missing file makes a new player. Throws
    // Error naming the file when it is not a player data file, is newer or is damaged. A name
    // that would lead out of "PROGDIR:PlayerData" gets a profile that is neither read nor saved.
    static Player* Create(const char* name);
    // True when "PROGDIR:PlayerData" holds a file whose extension is "qvp" in any case.
    static bool HasSavedPlayers();
    // The saved players' names (their file names before the extension), sorted case-insensitively.
    static std::vector<std::string> SavedPlayerNames();
};

namespace PlayerFile {

constexpr int Version = 3;
constexpr int MaxRuns = 30;        // best scores per record
constexpr int MaxRecords = 10000;  // mountains in one file
constexpr size_t MaxNameLength = 254;

// One mountain's runs in a profile.
struct Record {
    std::string mountain;  // lower case
    int lastRun = -1;      // -1..MaxRuns-1
    int bestScores[MaxRuns] = {};
};

// The profile's records as a file holds them: names lower-cased; a record of a name read before
// replaces that one's runs, a new name goes to the front. Throws Error naming path
// for a file that is not a player data file, is newer than version 3, is cut short, or holds a
// bad record count, name or last run.
std::vector<Record> Read(FILE* file, const char* path);
// Writes records in version 3, in list order. False when a write failed or a name holds a line
// break (it would not read back).
bool Write(FILE* file, const std::vector<Record>& records);

}  // namespace PlayerFile
