/*
 * Keeps a player's progress in memory as one record per mountain and moves it to and from the
 * binary player data file. A profile reads its file once, when it is constructed; the getters and
 * setters then work on the record list alone, and nothing reaches the disk until Save. Methods
 * that take no mountain act on the one loaded in the game, through CurrentRecord. Records are
 * matched by exact text, so a mountain's name is lower-cased before it is stored or looked up.
 */
#include "game/Player.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/SafeFile.h"
#include "core/Utility.h"
#include "formats/Assert.h"
#include "game/MountainLoad.h"
#include "game/NameList.h"
#include "platform/ProgDir.h"

namespace PlayerFile {
namespace {

// The record of mountain (lower case) in records; null when there is none.
template <typename Records>
auto FindRecord(Records& records, const std::string& mountain) -> decltype(&*records.begin()) {
    // A template so that GetLastRun gets a pointer to const from its const list and the others one
    // they can write through. The pointer goes into the vector, so inserting a record makes it
    // invalid.
    auto found = std::find_if(records.begin(), records.end(),
                              [&](const Record& held) { return held.mountain == mountain; });
    return found != records.end() ? &*found : nullptr;
}

// Compared with the low three bytes of the first word; the version sits in the top byte, so a
// version 3 file starts with the word 0x03505651.
constexpr uint32_t Signature = 'Q' | 'V' << 8 | 'P' << 16;
constexpr int MinRecordBytes = 5;  // an empty name's line feed and the last run

[[noreturn]] void ThrowCutShort(const char* path) { throw Error("Can't read '%s': the file is cut short.", path); }

// Best scores a record of that version holds after its last run.
int ScoreCount(int version, int lastRun) {
    // With a last run of 4, version 3 holds five scores (runs 0 to 4) and version 2 four (runs 0
    // to 3). A last run of -1 gives no scores in either.
    if (version >= 3) return lastRun + 1;
    if (version == 2) return std::max(lastRun, 0);
    return 0;
}

Record ReadRecord(FILE* file, const char* path, int version) {
    Record record;
    char name[MaxNameLength + 1];
    const bool fits = Utility::ReadTextLine(file, name, sizeof name);
    const int32_t lastRun = static_cast<int32_t>(Utility::ReadU32LE(file));
    if (Utility::ReadPastEnd(file)) ThrowCutShort(path);
    if (!fits) throw Error("Can't read '%s': a mountain's name is too long.", path);
    Utility::ToLower(name);
    // Must come before the scores are read: the bound keeps the loop below within bestScores,
    // where a last run of 29 in version 3 fills all 30 places.
    if (lastRun < -1 || lastRun >= MaxRuns)
        throw Error("Can't read '%s': last run %d of '%s' is out of range.", path, lastRun, name);
    record.mountain = name;
    record.lastRun = lastRun;
    for (int run = 0; run < ScoreCount(version, lastRun); ++run)
        record.bestScores[run] = static_cast<int32_t>(Utility::ReadU32LE(file));
    if (Utility::ReadPastEnd(file)) ThrowCutShort(path);
    return record;
}

}  // namespace

std::vector<Record> Read(FILE* file, const char* path) {
    const uint32_t word = Utility::ReadU32LE(file);
    if ((word & 0xFFFFFF) != Signature) throw Error("'%s' is not a Kestrune player data file.", path);
    const int version = static_cast<int>(word >> 24);
    if (version > Version) throw Error("Can't read '%s', version is unknown.", path);
    const uint32_t count = Utility::ReadU32LE(file);
    if (Utility::ReadPastEnd(file)) ThrowCutShort(path);
    // Bounds the count by the bytes that remain: with 12 left, at most 12 / 5 = 2 records can
    // follow, so a damaged count fails here and not midway through the loop.
    if (count > MaxRecords || count > static_cast<uint32_t>(Utility::BytesLeft(file) / MinRecordBytes))
        throw Error("Can't read '%s': %u records do not fit in it.", path, count);
    std::vector<Record> records;
    for (uint32_t i = 0; i < count; ++i) {
        Record record = ReadRecord(file, path, version);
        // A repeated mountain takes the later data but keeps its place. New ones go to the front,
        // so a file listing A, B, C is held as C, B, A, and a Save then stores them in that
        // reversed order.
        if (Record* same = FindRecord(records, record.mountain)) *same = record;
        else records.insert(records.begin(), record);
    }
    return records;
}

bool Write(FILE* file, const std::vector<Record>& records) {
    // Checks the records before the first byte goes out. A line feed ends a name in the file, so a
    // break inside one would shift everything read after it.
    for (const Record& record : records) {
        if (strpbrk(record.mountain.c_str(), "\r\n") != nullptr) return false;
        KESTRUNE_ASSERT(record.lastRun >= -1 && record.lastRun < MaxRuns, "keep a record's last run within -1..29");
    }
    Utility::WriteU32LE(file, Signature | static_cast<uint32_t>(Version) << 24);
    Utility::WriteU32LE(file, static_cast<uint32_t>(records.size()));
    for (const Record& record : records) {
        fputs(record.mountain.c_str(), file);
        fputc('\n', file);
        Utility::WriteU32LE(file, static_cast<uint32_t>(record.lastRun));
        // Stores only runs up to the last completed one: a best score set for a later run is lost
        // with the profile unless RunCompleted raises lastRun before Save.
        for (int run = 0; run <= record.lastRun; ++run)
            Utility::WriteU32LE(file, static_cast<uint32_t>(record.bestScores[run]));
    }
    return true;
}

}  // namespace PlayerFile

namespace {

using PlayerFile::Record;
using PlayerFile::FindRecord;

const char Directory[] = "PROGDIR:PlayerData";
const char Extension[] = "qvp";

std::string DirectoryPath() { return ProgDir::Translate(Directory); }

using NameList::IsRegularFile;

// The names of the player data files: the directory's files whose extension is "qvp" in any case.
std::vector<std::string> PlayerFileNames() { return NameList::FilesWithExtension(DirectoryPath(), Extension); }

// The file of profile name: "<name>.qvp", or a saved one whose extension has other letters
// ("Snowfox.QVP"), listed as that player and found by the target's case-blind file system alike.
std::string FileNameOf(const std::string& name) {
    const std::string usual = name + "." + Extension;
    if (IsRegularFile(DirectoryPath() + "/" + usual)) return usual;
    std::string found;
    for (const std::string& fileName : PlayerFileNames()) {
        const bool ofName = fileName.size() == usual.size() && fileName.compare(0, name.size() + 1, name + ".") == 0;
        // Takes the first name in byte order, so the choice does not depend on the order of the
        // listing: "Ann.QVP" wins over "Ann.Qvp".
        if (ofName && (found.empty() || fileName < found)) found = fileName;
    }
    return found.empty() ? usual : found;
}

std::string LowerCase(const char* text) {
    std::string lower = text;
    Utility::ToLower(&lower[0]);
    return lower;
}

class PlayerImp : public Player {
public:
    explicit PlayerImp(const char* name);

    bool Save() override;
    void RunCompleted(int run) override;
    void SetHighScore(int run, int score) override;
    const char* GetName() const override { return name.c_str(); }
    int GetLastRun(const char* mountain) const override;
    const char* GetSecondText() const override { return nullptr; }
    int GetHighScore(int run) override;

private:
    // The record of the loaded mountain, made at the front when missing; null without a mountain.
    Record* CurrentRecord();
    bool SaveFailed(const std::string& reason) const;

    std::string name;
    std::string path;  // empty for a name that would lead out of the directory
    std::vector<Record> records;
};

PlayerImp::PlayerImp(const char* name) : name(name) {
    // Leaves path and records empty. The profile still works in memory, and Save takes the empty
    // path as its sign to refuse.
    if (!Utility::IsPlainName((this->name + "." + Extension).c_str())) return;
    path = DirectoryPath() + "/" + FileNameOf(this->name);
    Utility::FilePtr file(fopen(path.c_str(), "rb"));
    if (file != nullptr) records = PlayerFile::Read(file.get(), path.c_str());
}

bool PlayerImp::SaveFailed(const std::string& reason) const {
    Console::Printf("Player %s not saved: %s", name.c_str(), reason.c_str());
    return false;
}

bool PlayerImp::Save() {
    if (path.empty()) return SaveFailed("the name is no plain file name");
    if (!Utility::MakeDirectory(DirectoryPath().c_str()))
        return SaveFailed(std::string("can't make the directory PlayerData: ") + strerror(errno));
    SafeFile::Writer writer(path);
    if (!writer.IsOpen()) return SaveFailed(writer.Reason());
    if (!PlayerFile::Write(writer.File(), records)) return SaveFailed("a mountain's name holds a line break");
    return writer.Commit() || SaveFailed(writer.Reason());
}

// Reading through this can change the list, which is why GetHighScore is not const: asking about a
// new mountain adds a record with last run -1 and zero scores, and the next Save writes it.
Record* PlayerImp::CurrentRecord() {
    const char* mountain = Game::GetMountainName();
    if (mountain == nullptr) return nullptr;
    const std::string key = LowerCase(mountain);
    if (Record* found = FindRecord(records, key)) return found;
    records.insert(records.begin(), Record{});
    records.front().mountain = key;
    return &records.front();
}

void PlayerImp::RunCompleted(int run) {
    Record* record = CurrentRecord();
    // The larger value wins, so repeating run 3 with 7 held leaves 7. A negative run changes
    // nothing either, as lastRun is at least -1.
    if (record != nullptr && run < PlayerFile::MaxRuns) record->lastRun = std::max(record->lastRun, run);
}

void PlayerImp::SetHighScore(int run, int score) {
    Record* record = CurrentRecord();
    if (record != nullptr && run >= 0 && run < PlayerFile::MaxRuns && record->bestScores[run] < score)
        record->bestScores[run] = score;
}

// Searches without adding a record, unlike CurrentRecord. The -1 for an unknown mountain lets a
// caller add 1 and start on run 0.
int PlayerImp::GetLastRun(const char* mountain) const {
    const Record* record = mountain != nullptr ? FindRecord(records, LowerCase(mountain)) : nullptr;
    return record != nullptr ? record->lastRun : -1;
}

int PlayerImp::GetHighScore(int run) {
    Record* record = CurrentRecord();
    return record != nullptr && run >= 0 && run < PlayerFile::MaxRuns ? record->bestScores[run] : 0;
}

}  // namespace

Player* Player::Create(const char* name) { return new PlayerImp(name); }

bool Player::HasSavedPlayers() { return !PlayerFileNames().empty(); }

std::vector<std::string> Player::SavedPlayerNames() {
    std::vector<std::string> names;
    for (const std::string& fileName : PlayerFileNames()) names.push_back(NameList::WithoutExtension(fileName));
    return NameList::Sorted(names);
}
