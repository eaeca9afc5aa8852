/*
 * Reads and writes the text file of runs, one record per line, each opening with a word for its
 * kind. A run line begins a run and the lines after it add to that run until the next. Write
 * checks the runs against the limits before it opens the file, and Read applies much the same
 * limits to each line. Both report a failure through reason, which may be null.
 */
#include "tools/lib/RunsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/SafeFile.h"
#include "formats/ByteOrder.h"

namespace RunsFile {
namespace {

constexpr int LineSize = 256;

// Indexed by the value of Difficulty, like Slopes below, so both must keep the enum's order. They
// are also the words the file uses, and changing one would make existing files unreadable.
const char* const DifficultyNames[DifficultyCount] = {"easy", "intermediate", "advanced", "expert"};

const SlopeRange Slopes[DifficultyCount] = {
    {6.0f, 11.0f, 16.0f},
    {12.0f, 20.0f, 30.0f},
    {20.0f, 28.0f, 40.0f},
    {30.0f, 40.0f, 50.0f},
};

bool InWorld(long value) { return value >= -WorldLimit && value <= WorldLimit; }

// A span along a centre line that could lie in the world.
bool IsSpan(long from, long to) { return from >= 0 && from < to && to <= 4L * WorldLimit; }

// Why a run would not read back as written; empty when it would.
std::string Problem(const Run& run) {
    // Each text completes the sentence "run '...' needs ..." that Write builds.
    if (run.name.empty() || run.name.size() > static_cast<size_t>(MaxNameLength)) return "a name of 1 to 59 characters";
    // A line break would split the record in two, a blank at the front would be skipped with those
    // after the width, and ParseRun refuses one at the end.
    if (run.name.find_first_of("\r\n") != std::string::npos || run.name.front() == ' ' || run.name.back() == ' ') {
        return "a name without line breaks or blanks at its ends";
    }
    if (run.width < 1 || run.width > MaxWidth) return "a width of 1 to 1000";
    if (run.centre.size() < 2 || run.centre.size() > static_cast<size_t>(MaxPoints)) return "2 to 2000 points";
    for (const Point& p : run.centre) {
        if (!InWorld(p.x) || !InWorld(p.z)) return "points inside the world";
    }
    if (run.kickers.size() > static_cast<size_t>(MaxKickers)) return "at most 20 kickers";
    for (const Span& k : run.kickers) {
        if (!IsSpan(k.from, k.to)) return "kickers from 0 up to less than to";
    }
    if (run.par < 0 || run.par > MaxPar) return "a par of 0 to 3600 seconds";
    if (run.description.size() > static_cast<size_t>(MaxDescriptionLength) ||
        run.description.find_first_of("\r\n") != std::string::npos ||
        (!run.description.empty() && (run.description.front() == ' ' || run.description.back() == ' ')))
        return "a description of at most 200 characters without line breaks or blanks at its ends";
    return "";
}

// A whole decimal number of the text at *text followed by a blank or the end; moves past it.
bool ReadNumber(const char** text, long* value) {
    char* end;
    // strtol sets errno when a number overflows but never clears it, so an old error would look
    // like a new one.
    errno = 0;
    *value = strtol(*text, &end, 10);
    // Refuses text without digits and text with a tail such as "12a". From "12 30" it takes 12 and
    // leaves the text at "30", ready for the next call.
    if (end == *text || errno != 0 || (*end != ' ' && *end != '\0')) return false;
    *text = end;
    while (**text == ' ') ++*text;
    return true;
}

bool ParseRun(const char* text, Run* run) {
    // The name comes last because it may hold blanks itself: "easy 40 Valley Trail" splits into
    // the word, the width 40 and all the rest as the name.
    const char* blank = strchr(text, ' ');
    if (blank == nullptr) return false;
    const std::string word(text, blank);
    int difficulty = 0;
    while (difficulty < DifficultyCount && word != DifficultyNames[difficulty]) ++difficulty;
    if (difficulty == DifficultyCount) return false;
    text = blank + 1;
    long width;
    if (!ReadNumber(&text, &width) || width < 1 || width > MaxWidth) return false;
    run->difficulty = static_cast<Difficulty>(difficulty);
    run->width = static_cast<int>(width);
    run->name = text;
    return !run->name.empty() && run->name.size() <= static_cast<size_t>(MaxNameLength) && run->name.back() != ' ';
}

bool ParsePoint(const char* text, Point* point) {
    long x, z;
    // The text must be used up, so a third number on the line is an error.
    if (!ReadNumber(&text, &x) || !ReadNumber(&text, &z) || *text != '\0') return false;
    // Tested while still long, before the values are narrowed to int.
    if (!InWorld(x) || !InWorld(z)) return false;
    *point = {static_cast<int>(x), static_cast<int>(z)};
    return true;
}

bool ParseKicker(const char* text, Span* span) {
    long from, to;
    if (!ReadNumber(&text, &from) || !ReadNumber(&text, &to) || *text != '\0' || !IsSpan(from, to)) return false;
    *span = {static_cast<int>(from), static_cast<int>(to)};
    return true;
}

bool Fail(std::string* reason, const std::string& path, int line, const char* what) {
    if (reason != nullptr) *reason = path + ":" + std::to_string(line) + ": " + what;
    return false;
}

}  // namespace

// The pointer leads into runs and holds only while that vector lives and isn't changed. The match
// is exact, and the first of equal names wins.
const Run* Find(const std::vector<Run>& runs, const std::string& name) {
    for (const Run& run : runs) {
        if (run.name == name) return &run;
    }
    return nullptr;
}

// The value is used as an index without a test, so it must be one of the named difficulties.
const char* DifficultyName(Difficulty difficulty) { return DifficultyNames[static_cast<int>(difficulty)]; }

SlopeRange IntendedSlopes(Difficulty difficulty) { return Slopes[static_cast<int>(difficulty)]; }

bool Write(const std::string& path, const std::vector<Run>& runs, std::string* reason) {
    if (runs.size() > static_cast<size_t>(MaxRuns)) {
        if (reason != nullptr) *reason = "more than 20 runs";
        return false;
    }
    // All runs are checked before the writer is made, so a bad one is reported before any writing
    // starts.
    for (const Run& run : runs) {
        const std::string problem = Problem(run);
        if (problem.empty()) continue;
        if (reason != nullptr) *reason = "run '" + run.name + "' needs " + problem;
        return false;
    }
    SafeFile::Writer writer(path);
    if (!writer.IsOpen()) {
        if (reason != nullptr) *reason = writer.Reason();
        return false;
    }
    FILE* file = writer.File();
    // Read skips this line, as it does any that starts with #.
    fprintf(file, "# Each run's corridor: its centre line from the start to the run-out, in world units.\n");
    for (const Run& run : runs) {
        fprintf(file, "run %s %d %s\n", DifficultyName(run.difficulty), run.width, run.name.c_str());
        for (const Point& p : run.centre) fprintf(file, "point %d %d\n", p.x, p.z);
        for (const Span& k : run.kickers) fprintf(file, "kicker %d %d\n", k.from, k.to);
        // A par of 0 means none and is left out, since Read accepts only 1 and above; an empty
        // description is left out below for the same reason.
        if (run.par > 0) fprintf(file, "par %d\n", run.par);
        if (!run.description.empty()) fprintf(file, "about %s\n", run.description.c_str());
    }
    if (writer.Commit()) return true;
    if (reason != nullptr) *reason = writer.Reason();
    return false;
}

bool Read(const std::string& path, std::vector<Run>* runs, std::string* reason) {
    Utility::FilePtr file(fopen(path.c_str(), "rb"));
    if (file == nullptr) return Fail(reason, path, 0, "can't open the file");
    // Filled apart from the caller's vector, which is replaced only once the whole file has
    // passed; a failure leaves it as it was.
    std::vector<Run> read;
    char line[LineSize];
    int number = 0;
    while (fgets(line, sizeof line, file.get()) != nullptr) {
        // Comments and empty lines count too, so the number in a message is the one an editor
        // shows.
        ++number;
        const size_t length = strcspn(line, "\n");
        // Without a line break, either the line didn't fit the buffer or it is the file's last;
        // only the first is an error.
        if (line[length] != '\n' && !feof(file.get())) return Fail(reason, path, number, "line too long");
        line[length] = '\0';
        if (line[0] == '\0' || line[0] == '#') continue;
        // The blank is part of the comparison, so a longer word that starts with "run" doesn't
        // match.
        if (strncmp(line, "run ", 4) == 0) {
            if (read.size() == static_cast<size_t>(MaxRuns)) return Fail(reason, path, number, "more than 20 runs");
            Run run;
            if (!ParseRun(line + 4, &run)) return Fail(reason, path, number, "a bad run line");
            read.push_back(run);
        } else if (strncmp(line, "point ", 6) == 0) {
            // A point has no run of its own to name; it belongs to the latest run line, so one
            // must have come before.
            if (read.empty()) return Fail(reason, path, number, "a point before the first run");
            if (read.back().centre.size() == static_cast<size_t>(MaxPoints)) {
                return Fail(reason, path, number, "more than 2000 points");
            }
            Point point;
            if (!ParsePoint(line + 6, &point)) return Fail(reason, path, number, "a bad point line");
            read.back().centre.push_back(point);
        } else if (strncmp(line, "kicker ", 7) == 0) {
            if (read.empty()) return Fail(reason, path, number, "a kicker before the first run");
            if (read.back().kickers.size() == static_cast<size_t>(MaxKickers)) {
                return Fail(reason, path, number, "more than 20 kickers");
            }
            Span kicker;
            if (!ParseKicker(line + 7, &kicker)) return Fail(reason, path, number, "a bad kicker line");
            read.back().kickers.push_back(kicker);
        } else if (strncmp(line, "par ", 4) == 0) {
            const char* text = line + 4;
            long par;
            if (read.empty() || !ReadNumber(&text, &par) || *text != '\0' || par < 1 || par > MaxPar)
                return Fail(reason, path, number, "a bad par line");
            // A second par line for the same run replaces the first, and so does a second about
            // line.
            read.back().par = static_cast<int>(par);
        } else if (strncmp(line, "about ", 6) == 0) {
            const std::string about = line + 6;
            if (read.empty() || about.empty() || about.size() > static_cast<size_t>(MaxDescriptionLength) ||
                about.front() == ' ' || about.back() == ' ')
                return Fail(reason, path, number, "a bad about line");
            read.back().description = about;
        } else {
            return Fail(reason, path, number, "an unknown line");
        }
    }
    // fgets returns null at the end and on an error alike; without this test a half-read file
    // would pass as complete.
    if (ferror(file.get())) return Fail(reason, path, number, "a read failed");
    // A run's points are complete only when the next run or the end is reached, so this waits
    // until all is read; the message then carries the last line's number.
    for (const Run& run : read) {
        if (run.centre.size() < 2) return Fail(reason, path, number, "a run with fewer than two points");
    }
    *runs = read;
    return true;
}

}  // namespace RunsFile
