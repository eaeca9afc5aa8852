/*
 * Records a ride as time-stamped records in the current slot's buffer, plays it back by moving a
 * read position over those bytes, and keeps recordings in files. Stamp decides when a moment is
 * due, AddRecord appends, and MovePlaybackTime and FindRecord walk the same bytes. Mode, times and
 * read position are shared by both slots, so changing slot resets the position. The walking
 * functions trust each record's length bytes, which AddRecord writes and FramingFault checks for
 * files. A rewind needs TruncateAt before SetMode continues the recording.
 */
#include "game/Recording.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/ConsoleOutput.h"
#include "core/GameLoop.h"
#include "core/Lua.h"
#include "core/SafeFile.h"
#include "core/Utility.h"
#include "formats/Assert.h"
#include "game/MountainLoad.h"
#include "platform/ProgDir.h"

namespace Recording {
namespace {

const char Directory[] = "PROGDIR:Recordings";
const char Extension[] = ".qvr";
constexpr int ExtensionLength = 4;
const uint8_t Signature[4] = {'Q', 'V', 'R', 0};
constexpr int StampBytes = 4;
constexpr int FramingBytes = 3;  // the two length bytes and the kind
constexpr int MaxPayload = 254;  // the length byte holds payload + 1
// The highest length at which a stamp still fits: 300000 - 4 - 3 = 299993. Stamp tests it, so its
// AddRecord call cannot return null.
constexpr int LastStampRoom = BufferSize - StampBytes - FramingBytes;
constexpr int LongestMove = 10000000;

// The payload sizes of the kinds the game writes; a loaded file must keep to them.
struct KnownKind {
    int kind;
    int bytes;
};
// A writer that changes the payload of a listed kind must change its size here too, or Load
// refuses the new files.
const KnownKind KnownKinds[] = {{StampKind, StampBytes}, {1, 46}, {3, 5}, {4, 19}};

// The defaults stand in for fields an older file version lacks: score 0, no player name, run -1.
struct Header {
    int version = FileVersion;
    char mountain[MountainNameSize] = {};
    int score = 0;
    char playerName[PlayerNameSize] = {};
    int runIndex = -1;
};

struct Slot {
    uint8_t buffer[BufferSize];
    int length;
    bool playable;
    Header header;
};

Slot slots[SlotCount];
Slot* slot = &slots[0];

int mode = ModeOff;
// The game time that counts as 0 in the recording. Resuming and truncating shift it, so that the
// recording's own time goes on without a jump.
int recordingStart = 0;
int lastStamp = 0;
// Milliseconds, 0 to 49, by which the last stamp was late; they count towards the next.
int carry = 0;
int playbackTime = 0;
int readPosition = 0;
bool sampleTick = false;
bool atEnd = false;

void CopyText(char* out, int size, const char* text) {
    snprintf(out, static_cast<size_t>(size), "%s", text != nullptr ? text : "");
}

// --- Walking the records of the current slot ---------------------------------------------------

int RecordSize(int position) { return slot->buffer[position] + 2; }
int KindAt(int position) { return slot->buffer[position + 1]; }
bool IsStampAt(int position) { return position < slot->length && KindAt(position) == StampKind; }

// The stamp's time; a position that holds none counts as the start.
int StampTimeAt(int position) {
    if (!IsStampAt(position)) return 0;
    uint32_t time = 0;
    Utility::GetU32LE(&time, slot->buffer, position + 2);
    // A file can hold a time above INT_MAX; it is capped, since a negative one would break the
    // comparisons with playback time.
    return static_cast<int>(std::min<uint32_t>(time, INT_MAX));
}

// The next stamp after position; -1 at the end of the data.
int NextStamp(int position) {
    for (int p = position + RecordSize(position); p < slot->length; p += RecordSize(p)) {
        if (KindAt(p) == StampKind) return p;
    }
    return -1;
}

// The stamp before position; -1 when there is none.
int PreviousStamp(int position) {
    for (int p = position; p > 0;) {
        // The byte before a record is the closing length byte of its predecessor, so the same + 2
        // walks back: for a stamp ending at 7, 7 - (5 + 2) = 0.
        p -= slot->buffer[p - 1] + 2;
        if (KindAt(p) == StampKind) return p;
    }
    return -1;
}

// The stamp rule: a stamp once 50 ms have passed, the carry keeping them 50 ms apart on average.
void Stamp(int time) {
    // After a stamp at 1000 with carry 0, a tick at 1064 gives 64: a stamp, and carry 14. A tick
    // at 1100 gives 36 + 14 = 50, a stamp again, and the two average 50 ms.
    const int elapsed = time - lastStamp + carry;
    sampleTick = elapsed >= StampSpacing;
    if (!sampleTick) return;
    // The cap keeps a long gap from causing stamps on many ticks in a row: after 500 ms the carry
    // is 49, not 450.
    carry = std::min(elapsed - StampSpacing, StampSpacing - 1);
    lastStamp = time;
    if (slot->length > LastStampRoom) return;
    uint8_t* stamp = AddRecord(StampBytes, StampKind);
    Utility::PutU32LE(stamp, 0, static_cast<uint32_t>(time - recordingStart));
}

// Shared by a fresh start and a continuation, so it leaves the length, score, player name and run
// index alone.
void BeginRecording() {
    slot->header.version = FileVersion;
    const char* mountain = Game::GetMountainName();
    CopyText(slot->header.mountain, MountainNameSize, mountain);
    slot->playable = false;
    mode = ModeRecording;
}

// With lastStamp and carry at 0, elapsed is the game time itself, so from 50 ms of game time on
// the first stamp is written here, holding time 0.
void StartRecording(int time) {
    BeginRecording();
    slot->length = 0;
    readPosition = 0;
    recordingStart = time;
    lastStamp = 0;
    carry = 0;
    playbackTime = 0;
    Stamp(time);
}

// A stamp at once, so the recording joins on where it was cut (TruncateAt) without a gap.
void ContinueRecording(int time) {
    BeginRecording();
    Stamp(time);
}

// An empty recording stays unplayable. Otherwise the oversized move stops at the last stamp, which
// leaves playbackTime at the recorded length; the rewind after a crash reads it.
void StopRecording() {
    mode = ModeStopped;
    playbackTime = 0;
    readPosition = 0;
    if (slot->length == 0) return;
    MovePlaybackTime(LongestMove);
    slot->playable = true;
}

void StartPlaying(int time) {
    if (mode == ModePaused) {
        // The pause must not count: paused at 2500 and resumed at game time 9000, the start
        // becomes 6500.
        recordingStart = time - playbackTime;
        mode = ModePlaying;
    } else if (slot->playable) {
        readPosition = 0;
        playbackTime = 0;
        atEnd = false;
        recordingStart = time;
        mode = ModePlaying;
    } else {
        mode = ModeOff;
    }
}

// Ends a recording as a stop does, but with the playback time at 0 instead of the end. A later
// ModeRecording then starts from scratch, because ModeOff is not continued.
void TurnOff() {
    if (mode == ModeStopped || mode == ModeRecording) {
        playbackTime = 0;
        readPosition = 0;
        if (slot->length != 0) slot->playable = true;
    }
    mode = ModeOff;
}

// --- Files -------------------------------------------------------------------------------------

std::string DirectoryPath() { return ProgDir::Translate(Directory); }
std::string FileName(const char* name) { return std::string("Recordings/") + name + Extension; }
std::string PathOf(const char* name) { return DirectoryPath() + "/" + name + Extension; }

bool IsKnownPayload(int kind, int bytes) {
    for (const KnownKind& known : KnownKinds) {
        if (known.kind == kind) return known.bytes == bytes;
    }
    return true;  // a kind the game does not read is skipped over
}

// Null when the records are framed as the recorder writes them, else what is wrong.
const char* FramingFault(const uint8_t* data, int count) {
    // The order of the tests keeps the reads inside the data: 3 bytes must remain before n is
    // used, and n + 2 must fit before the closing byte is read. For a stamp n is 5, the closing
    // byte is at p + 6 and the next record at p + 7. Empty data passes.
    for (int p = 0; p < count;) {
        if (count - p < FramingBytes) return "the data does not end on a record";
        const int n = data[p];
        if (n == 0) return "a record without a kind";
        if (p + n + 2 > count) return "the data does not end on a record";
        if (data[p + n + 1] != n) return "a record's length bytes disagree";
        // n counts the kind byte too, so kind 1 needs n = 47 for its 46 payload bytes.
        if (!IsKnownPayload(data[p + 1], n - 1)) return "a record of the wrong size for its kind";
        p += n + 2;
    }
    return nullptr;
}

// The text up to a 0 byte or the end of the file; the first size - 1 characters kept.
void ReadZeroTerminated(FILE* file, char* out, int size) {
    int kept = 0;
    // Characters beyond the room are still read, so that the file stands after the 0 byte, where
    // the next field begins.
    for (int c = fgetc(file); c != EOF && c != 0; c = fgetc(file)) {
        if (kept < size - 1) out[kept++] = static_cast<char>(c);
    }
    out[kept] = 0;
}

// Reads the header; null when it is a recording's, else what is wrong.
const char* ReadHeader(FILE* file, Header* header) {
    uint8_t signature[4];
    if (fread(signature, 1, sizeof signature, file) != sizeof signature ||
        memcmp(signature, Signature, sizeof signature) != 0)
        return "not a recording";
    const int version = static_cast<int>(Utility::ReadU32LE(file));
    if (Utility::ReadPastEnd(file)) return "cut short";
    if (version < 1 || version > FileVersion) return "a version the game does not know";
    header->version = version;
    // Each version appends fields to the header. A fault can leave it partly filled, so callers
    // drop it then.
    if (version >= 2) ReadZeroTerminated(file, header->mountain, MountainNameSize);
    if (version >= 3) {
        header->score = static_cast<int>(Utility::ReadU32LE(file));
        Utility::ReadTextLine(file, header->playerName, PlayerNameSize);  // a longer name keeps its start
    }
    if (version >= 4) header->runIndex = static_cast<int>(Utility::ReadU32LE(file));
    return Utility::ReadPastEnd(file) ? "cut short" : nullptr;
}

// Reads the record data after the header into data; null when it is sound, else what is wrong.
const char* ReadRecords(FILE* file, std::vector<uint8_t>* data) {
    const uint32_t count = Utility::ReadU32LE(file);
    if (Utility::ReadPastEnd(file)) return "cut short";
    // Tested before the resize, so a wrong count cannot claim more memory than a slot, and Load
    // can copy without a check of its own.
    if (count > static_cast<uint32_t>(BufferSize)) return "more records than a recording holds";
    if (count > static_cast<uint32_t>(Utility::BytesLeft(file))) return "cut short";
    data->resize(count);
    if (fread(data->data(), 1, count, file) != count) return "cut short";
    return FramingFault(data->data(), static_cast<int>(count));
}

// The order of the fields must match ReadHeader. The version written is FileVersion whatever the
// slot's header says, so a loaded version 2 recording is saved as version 4. After a failed write
// the others still run, but the result stays false.
bool WriteRecording(FILE* file) {
    const Header& header = slot->header;
    bool written = fwrite(Signature, 1, sizeof Signature, file) == sizeof Signature;
    written &= Utility::WriteU32LE(file, FileVersion) == 4;
    written &= fwrite(header.mountain, 1, strlen(header.mountain) + 1, file) == strlen(header.mountain) + 1;
    written &= Utility::WriteU32LE(file, static_cast<uint32_t>(header.score)) == 4;
    written &= Utility::WriteTextLine(file, header.playerName);
    written &= Utility::WriteU32LE(file, static_cast<uint32_t>(header.runIndex)) == 4;
    written &= Utility::WriteU32LE(file, static_cast<uint32_t>(slot->length)) == 4;
    const size_t length = static_cast<size_t>(slot->length);
    written &= fwrite(slot->buffer, 1, length, file) == length;
    return written;
}

// Why the name is refused, or null: recordings stay in their directory.
const char* NameFault(const char* name) {
    return name != nullptr && Utility::IsPlainName(name) ? nullptr : "the name is no plain file name";
}

bool IsRegularFile(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The name must be longer than the extension, as a file called just .qvr would give an empty
// recording name.
bool EndsWithExtension(const char* name) {
    const size_t length = strlen(name);
    return length > static_cast<size_t>(ExtensionLength) && strcmp(name + length - ExtensionLength, Extension) == 0;
}

// recording_get_mode () -> the recorder's mode.
int GetModeFromLua() {
    Lua::PushNumber(mode);
    return 1;
}

// recording_set_mode (mode): the transition at the game's time; a fraction is cut off.
int SetModeFromLua() {
    const double value = Lua::CheckNumber(1);
    // The range is tested before the cast: 3.7 becomes mode 3, while 4.5, -0.5 and a NaN change
    // nothing.
    if (value >= 0.0 && value <= ModeRecording) SetMode(static_cast<int>(value), GameLoop::GetTime());
    return 0;
}

}  // namespace

void Open() {
    Lua::Register("recording_get_mode", GetModeFromLua);
    Lua::Register("recording_set_mode", SetModeFromLua);
}

void Close() {}

void Clear() {
    for (Slot& each : slots) {
        each.length = 0;
        each.playable = false;
    }
    playbackTime = 0;
    readPosition = 0;
    atEnd = false;
}

// Both slots keep their records. A recording under way ends without being marked playable, so stop
// it through SetMode first if it is to be played.
void SelectSlot(int index) {
    if (index < 0 || index >= SlotCount) return;
    slot = &slots[index];
    playbackTime = 0;
    readPosition = 0;
    mode = ModeOff;
}

int GetSelectedSlot() { return static_cast<int>(slot - slots); }

bool HasData(int index) { return index >= 0 && index < SlotCount && slots[index].length != 0; }
bool IsPlayable() { return slot->playable; }

int GetMode() { return mode; }

void SetMode(int newMode, int time) {
    if (newMode < ModeOff || newMode > ModeRecording) return;
    sampleTick = false;  // only a stamp written now makes this a moment for records
    switch (newMode) {
    case ModeRecording:
        // Also while recording: a rewind from the pause menu goes on from its checkpoint with the
        // run recorded so far, rather than from scratch.
        if (mode == ModeStopped || mode == ModeRecording) ContinueRecording(time);
        else StartRecording(time);
        break;
    case ModePlaying: StartPlaying(time); break;
    // Both numbers act alike. Asked for again when already paused or stopped, they turn the
    // recorder off, and ModeRecording then starts from scratch instead of continuing.
    case ModePaused:
    case ModeStopped:
        if (mode == ModePlaying) mode = ModePaused;
        else if (mode == ModeRecording) StopRecording();
        else mode = ModeOff;
        break;
    default: TurnOff(); break;
    }
}

void Update(int time) {
    if (mode == ModeRecording) Stamp(time);
    else sampleTick = false;
}

bool IsSampleTick() { return sampleTick; }

// The length byte stands at both ends so the data can be walked either way: a stamp is 5, kind, 4
// bytes, 5, and length grows by 7. The payload counts at once but holds old bytes until the caller
// fills it.
uint8_t* AddRecord(int bytes, int kind) {
    KESTRUNE_ASSERT(bytes >= 0 && bytes <= MaxPayload && kind >= 0 && kind <= 255,
                    "give a record 0 to 254 bytes of payload and a kind of one byte");
    if (slot->length + bytes + FramingBytes > BufferSize) return nullptr;
    uint8_t* record = slot->buffer + slot->length;
    record[0] = static_cast<uint8_t>(bytes + 1);
    record[1] = static_cast<uint8_t>(kind);
    record[bytes + 2] = static_cast<uint8_t>(bytes + 1);
    slot->length += bytes + FramingBytes;
    return record + 2;
}

void AdvancePlayback(int ms) {
    if (slot->length != 0) MovePlaybackTime(ms);
}

void MovePlaybackTime(int ms) {
    atEnd = false;
    const int target = static_cast<int>(std::clamp<long long>(static_cast<long long>(playbackTime) + ms, 0, INT_MAX));
    for (;;) {
        // Goes back first, then forward, stamp by stamp. With stamps at 0, 50 and 100 and playback
        // at 70, a move of -40 steps back to stamp 0 and ends at 30; a move of +100 finds no stamp
        // after 100, so it ends there with atEnd set.
        int stampTime = StampTimeAt(readPosition);
        while (target < stampTime) {
            readPosition = PreviousStamp(readPosition);
            if (readPosition < 0) {
                readPosition = 0;
                playbackTime = 0;
                return;
            }
            stampTime = StampTimeAt(readPosition);
        }
        // The read position can equal the length, in an empty slot or after TruncateAt, and then
        // there is no record to step from.
        const int next = readPosition < slot->length ? NextStamp(readPosition) : -1;
        if (next < 0) {
            playbackTime = stampTime;
            atEnd = true;
            return;
        }
        if (target < StampTimeAt(next)) {
            playbackTime = target;
            return;
        }
        readPosition = next;
    }
}

int GetPlaybackTime() { return playbackTime; }
bool IsPlaybackAtEnd() { return atEnd; }

void FindRecord(int kind, const uint8_t** current, const uint8_t** next, float* fraction) {
    *current = nullptr;
    const int length = slot->length;
    const int firstTime = StampTimeAt(readPosition);
    int p = readPosition;
    for (; p < length && KindAt(p) != kind; p += RecordSize(p)) {
        // Reaching a later stamp first means this moment has no record of the kind, so current
        // stays null.
        if (KindAt(p) == StampKind && p != readPosition && StampTimeAt(p) > playbackTime) return;
    }
    if (p >= length) return;
    *current = slot->buffer + p + 2;
    *next = *current;
    *fraction = 0.0f;
    int laterTime = -1;
    for (p += RecordSize(p); p < length; p += RecordSize(p)) {
        if (KindAt(p) == StampKind) {
            // Follows the latest stamp passed, so the span widens when a moment lacks the kind.
            // From 1000 with playback at 1020, a next record under stamp 1050 gives 20 / 50 = 0.4,
            // one first found under 1100 gives 0.2.
            laterTime = StampTimeAt(p);
        } else if (KindAt(p) == kind && laterTime >= 0) {
            *next = slot->buffer + p + 2;
            if (laterTime > firstTime)
                *fraction = static_cast<float>(playbackTime - firstTime) / static_cast<float>(laterTime - firstTime);
            return;
        }
    }
}

void TruncateAt(int time, int now) {
    // With the start at 10000, time 14000 and now 21000, kept is 4000 and the start moves to
    // 17000, so a stamp written now holds 4000 again. The old stamp at 4000 is cut, which avoids a
    // duplicate.
    const int kept = std::max(0, time - recordingStart);
    recordingStart = now - kept;
    for (int p = 0; p < slot->length; p += RecordSize(p)) {
        if (IsStampAt(p) && StampTimeAt(p) >= kept) {
            slot->length = p;
            break;
        }
    }
    // A position beyond the cut would point at dropped bytes.
    readPosition = std::min(readPosition, slot->length);
}

void SetScore(int score) { slot->header.score = score; }
int GetScore() { return slot->header.score; }
void SetPlayerName(const char* name) { CopyText(slot->header.playerName, PlayerNameSize, name); }
const char* GetPlayerName() { return slot->header.playerName; }
void SetRunIndex(int runIndex) { slot->header.runIndex = runIndex; }
int GetRunIndex() { return slot->header.runIndex; }
const uint8_t* GetData() { return slot->buffer; }
int GetLength() { return slot->length; }
void SetMountainName(const char* mountain) { CopyText(slot->header.mountain, MountainNameSize, mountain); }
const char* GetMountainName() { return slot->header.mountain; }
int GetVersion() { return slot->header.version; }

// An empty slot gives false without a console line. A return before Commit leaves the file
// uncommitted.
bool Save(const char* name) {
    if (slot->length == 0) return false;
    if (const char* fault = NameFault(name)) {
        Console::Printf("Recording not saved: %s", fault);
        return false;
    }
    if (!Utility::MakeDirectory(DirectoryPath().c_str())) {
        Console::Printf("Recording not saved: can't make the directory Recordings: %s", strerror(errno));
        return false;
    }
    SafeFile::Writer writer(PathOf(name));
    if (!writer.IsOpen()) {
        Console::Printf("Can't open '%s' for output.", FileName(name).c_str());
        return false;
    }
    if (!WriteRecording(writer.File())) {
        Console::Printf("Recording %s not saved: a write failed", name);
        return false;
    }
    if (!writer.Commit()) {
        Console::Printf("Recording not saved: %s", writer.Reason().c_str());
        return false;
    }
    return true;
}

bool Load(const char* name) {
    if (const char* fault = NameFault(name)) {
        Console::Printf("Recording not loaded: %s", fault);
        return false;
    }
    Utility::FilePtr file(fopen(PathOf(name).c_str(), "rb"));
    if (file == nullptr) {
        Console::Printf("Can't open '%s' for input.", FileName(name).c_str());
        return false;
    }
    // Reading goes into locals, and the slot changes only after header and records have both
    // passed.
    Header header;
    std::vector<uint8_t> data;
    const char* fault = ReadHeader(file.get(), &header);
    if (fault == nullptr) fault = ReadRecords(file.get(), &data);
    if (fault != nullptr) {
        Console::Printf("Can't play '%s': %s", FileName(name).c_str(), fault);
        return false;
    }
    // A version 1 file names no mountain, so it takes the loaded one's; its version stays 1 for
    // GetVersion.
    if (header.version == 1) CopyText(header.mountain, MountainNameSize, Game::GetMountainName());
    slot->header = header;
    std::copy(data.begin(), data.end(), slot->buffer);
    slot->length = static_cast<int>(data.size());
    slot->playable = true;
    mode = ModeOff;
    playbackTime = 0;
    readPosition = 0;
    atEnd = false;
    return true;
}

bool Exists(const char* name) {
    if (NameFault(name) != nullptr) return false;
    Utility::FilePtr file(fopen(PathOf(name).c_str(), "rb"));
    return file != nullptr;
}

// Without the directory there are no calls. Names come in readdir's order, and only headers are
// checked, so Load can still refuse a listed file. The name passed lives only during the callback.
void ListForMountain(const char* mountain, NameCallback callback, void* context) {
    const std::string directory = DirectoryPath();
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = readdir(listing)) {
        if (!EndsWithExtension(entry->d_name)) continue;
        const std::string path = directory + "/" + entry->d_name;
        if (!IsRegularFile(path)) continue;
        Utility::FilePtr file(fopen(path.c_str(), "rb"));
        Header header;
        if (file == nullptr || ReadHeader(file.get(), &header) != nullptr) continue;
        const bool ofTheMountain = Utility::StrICmp(header.mountain, mountain != nullptr ? mountain : "") == 0;
        if (header.version >= 2 && !ofTheMountain) continue;
        const std::string name(entry->d_name, strlen(entry->d_name) - ExtensionLength);
        callback(name.c_str(), context);
    }
    closedir(listing);
}

}  // namespace Recording
