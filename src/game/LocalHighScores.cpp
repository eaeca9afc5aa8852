/*
 * Keeps the best score of each run in a table in memory and mirrors it in one text file per
 * mountain. Load fills the table through Read; Submit changes one entry and at once rewrites the
 * whole file through Save and Write. The file's name is formed from the current mountain at each
 * call, so the table has to be cleared and loaded again when the mountain changes, or a submitted
 * score would save one mountain's entries under another's name.
 */
#include "game/LocalHighScores.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ConsoleOutput.h"
#include "core/SafeFile.h"
#include "core/Utility.h"
#include "game/MountainLoad.h"
#include "platform/ProgDir.h"

namespace LocalHighScores {
namespace {

const char Directory[] = "PROGDIR:PlayerData";
const char Suffix[] = ".local-hs.txt";
const char SecondText[] = "---";
// Marks an entry as unfilled, so a score of -1 cannot be told from no score.
constexpr int Empty = -1;
constexpr int MaxHeaderLength = 80;

struct Entry {
    int value;
    char name[MaxNameLength + 1];
    char text[82];
};

Entry entries[RunCount];

// The range is tested before the table is indexed, so callers may pass a run such as -1.
bool IsFilled(int run, int kind) { return kind == Kind && run >= 0 && run < RunCount && entries[run].value != Empty; }

// At most size - 1 characters of text, up to a line break (it would end the line in the file).
void CopyLine(char* out, size_t size, const char* text) {
    // For a buffer of 50, a text of 60 characters keeps its first 49 and the terminator follows.
    const size_t length = std::min(strcspn(text, "\r\n"), size - 1);
    memcpy(out, text, length);
    out[length] = '\0';
}

bool IsBlank(const char* line) { return line[strspn(line, " \t")] == '\0'; }

// "<run> <kind> <value>": three whole numbers and nothing else but blanks.
bool ParseHeader(const char* line, int numbers[3]) {
    const char* at = line;
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
        // otherwise reject a good number.
        errno = 0;
        const long number = strtol(at, &end, 10);
        if (end == at || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
        numbers[i] = static_cast<int>(number);
        at = end;
    }
    // "3 1 4500" passes with trailing blanks or without; "3 1 4500x" fails here.
    return IsBlank(at);
}

// The loaded mountain's file; empty without a mountain or for a name that would lead out of the
// players' directory.
std::string FileName() {
    const char* mountain = Game::GetMountainName();
    if (mountain == nullptr) return "";
    const std::string name = std::string(mountain) + Suffix;
    // An empty name makes both Load and Save do nothing.
    return Utility::IsPlainName(name.c_str()) ? name : "";
}

std::string PathOf(const std::string& fileName) { return ProgDir::Translate(Directory) + "/" + fileName; }

void Save() {
    const std::string fileName = FileName();
    if (fileName.empty()) return;
    if (!Utility::MakeDirectory(ProgDir::Translate(Directory).c_str())) {
        Console::Printf("High scores not saved: can't make the directory PlayerData: %s", strerror(errno));
        return;
    }
    SafeFile::Writer writer(PathOf(fileName));
    if (writer.IsOpen()) Write(writer.File());
    if (!writer.Commit()) Console::Printf("High scores not saved: %s", writer.Reason().c_str());
}

}  // namespace

void Open() { Clear(); }

void Close() { Clear(); }

void Clear() {
    for (Entry& entry : entries) entry = Entry{Empty, "", ""};
}

bool Read(FILE* file) {
    Clear();
    char header[MaxHeaderLength + 1];
    for (;;) {
        bool fits = true;
        do {  // empty lines part the entries
            // The end of the file also stops this loop, since blank lines would otherwise seem to
            // go on for ever.
            fits = Utility::ReadTextLine(file, header, sizeof header);
        } while (fits && IsBlank(header) && !Utility::ReadPastEnd(file));
        // Running out of lines between entries is the normal end; running out inside one is the
        // failure further down.
        if (Utility::ReadPastEnd(file) && IsBlank(header)) return true;
        int numbers[3];
        if (!fits || !ParseHeader(header, numbers)) return false;
        Entry entry{numbers[2], "", ""};
        Utility::ReadTextLine(file, entry.name, sizeof entry.name);  // a longer name keeps its start
        Utility::ReadTextLine(file, entry.text, MaxTextLength + 1);
        if (Utility::ReadPastEnd(file)) return false;
        const int run = numbers[0];
        // Stored once all three lines are in, so an entry cut short leaves the table alone. Runs
        // count from 1 in the file: 20 goes to entries[19]. Another kind or run number is passed
        // over without an error, and of two entries for one run the later stays.
        if (numbers[1] == Kind && run >= 1 && run <= RunCount) entries[run - 1] = entry;
    }
}

void Write(FILE* file) {
    for (int run = 0; run < RunCount; ++run) {
        const Entry& entry = entries[run];
        if (entry.value == Empty) continue;
        fprintf(file, "%d %d %d\n%s\n%s\n\n", run + 1, Kind, entry.value, entry.name, entry.text);
    }
}

void Load() {
    Clear();
    const std::string fileName = FileName();
    if (fileName.empty()) return;
    Utility::FilePtr file(fopen(PathOf(fileName).c_str(), "r"));
    if (file != nullptr && !Read(file.get()))
        Console::Printf("%s: a bad entry, the scores after it left out", fileName.c_str());
}

void Submit(const char* player, int run, int value) {
    if (run < 0 || run >= RunCount) return;
    Entry& entry = entries[run];
    // A tie keeps the earlier player: 1200 does not replace 1200.
    if (entry.value != Empty && entry.value >= value) return;
    entry.value = value;
    CopyLine(entry.name, sizeof entry.name, player != nullptr ? player : "");
    CopyLine(entry.text, sizeof entry.text, SecondText);
    Save();
}

// A 0 can also be a real score; GetName's null is what tells an unfilled entry apart.
int GetValue(int run, int kind) { return IsFilled(run, kind) ? entries[run].value : 0; }

const char* GetName(int run, int kind) { return IsFilled(run, kind) ? entries[run].name : nullptr; }

}  // namespace LocalHighScores
