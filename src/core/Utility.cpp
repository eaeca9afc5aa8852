#include "core/Utility.h"

#include "core/Lua.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Utility {
namespace {

const int MaxPrefix = 199;
const int MaxJoinedName = 999;

char dataPrefix[MaxPrefix + 2] = "";
FILE* fileLog = nullptr;
bool fileLogFailed = false;
bool isOpen = false;

void LogName(const char* name) {
    if (fileLog == nullptr && !fileLogFailed) {
        fileLog = fopen("files-used.txt", "w");
        fileLogFailed = fileLog == nullptr;
    }
    if (fileLog != nullptr) {
        fprintf(fileLog, "%s\n", name);
        fflush(fileLog);
    }
}

void JoinWithPrefix(char* joined, const char* name) {
    snprintf(joined, MaxJoinedName + 1, "%s%s", dataPrefix, name);
}

// A missing byte (fgetc's -1) sets every bit of the value; ReadPastEnd tells the loader.
uint32_t ReadBytes(FILE* file, int count, bool bigEndian) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        int c = fgetc(file);
        if (c == EOF) return count == 4 ? 0xffffffffu : 0xffffu;
        uint32_t byte = static_cast<uint32_t>(c);
        if (bigEndian) value = (value << 8) | byte;
        else value |= byte << (8 * i);
    }
    return value;
}

int WriteBytes(FILE* file, uint32_t value, int count, bool bigEndian) {
    int written = 0;
    for (int i = 0; i < count; ++i) {
        int shift = bigEndian ? 8 * (count - 1 - i) : 8 * i;
        if (fputc(static_cast<int>((value >> shift) & 0xff), file) == EOF) break;
        ++written;
    }
    return written;
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits) {
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t ChannelByte(float value) {
    float scaled = value * 255.0f;
    if (!(scaled >= 0.0f)) return 0;  // negative or NaN
    if (scaled >= 255.0f) return 255;
    return static_cast<uint32_t>(scaled);
}

int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

NameListNode* MergeByName(NameListNode* a, NameListNode* b) {
    NameListNode head{nullptr, nullptr};
    NameListNode* tail = &head;
    while (a != nullptr && b != nullptr) {
        NameListNode** smaller = StrICmp(b->name, a->name) < 0 ? &b : &a;
        tail->next = *smaller;
        tail = *smaller;
        *smaller = (*smaller)->next;
    }
    tail->next = a != nullptr ? a : b;
    return head.next;
}

}  // namespace

void SetDataPrefix(const char* directory) {
    if (directory == nullptr || *directory == '\0') {
        dataPrefix[0] = '\0';
        return;
    }
    snprintf(dataPrefix, sizeof dataPrefix, "%.*s/", MaxPrefix, directory);
}

const char* GetDataPrefix() { return dataPrefix; }

FILE* OpenFile(const char* name, const char* mode) {
    if (dataPrefix[0] != '\0') {
        char joined[MaxJoinedName + 1];
        JoinWithPrefix(joined, name);
        if (FILE* file = fopen(joined, mode)) {
            LogName(joined);
            return file;
        }
    }
    LogName(name);
    return fopen(name, mode);
}

int StatFile(const char* name, struct stat* result) {
    char joined[MaxJoinedName + 1];
    JoinWithPrefix(joined, name);
    if (stat(joined, result) == 0) return 0;
    return stat(name, result);
}

void CloseFileLog() {
    if (fileLog != nullptr) fclose(fileLog);
    fileLog = nullptr;
    fileLogFailed = false;
}

bool ReadPastEnd(FILE* file) { return feof(file) != 0 || ferror(file) != 0; }

uint32_t ReadU32LE(FILE* file) { return ReadBytes(file, 4, false); }
uint16_t ReadU16LE(FILE* file) { return static_cast<uint16_t>(ReadBytes(file, 2, false)); }
float ReadFloatLE(FILE* file) { return BitsFloat(ReadBytes(file, 4, false)); }
uint32_t ReadU32BE(FILE* file) { return ReadBytes(file, 4, true); }
uint16_t ReadU16BE(FILE* file) { return static_cast<uint16_t>(ReadBytes(file, 2, true)); }

int WriteU32LE(FILE* file, uint32_t value) { return WriteBytes(file, value, 4, false); }
int WriteU16LE(FILE* file, uint16_t value) { return WriteBytes(file, value, 2, false); }
int WriteFloatLE(FILE* file, float value) { return WriteBytes(file, FloatBits(value), 4, false); }
int WriteU32BE(FILE* file, uint32_t value) { return WriteBytes(file, value, 4, true); }
int WriteU16BE(FILE* file, uint16_t value) { return WriteBytes(file, value, 2, true); }

int GetU32LE(uint32_t* out, const uint8_t* buffer, int pos) {
    const uint8_t* p = buffer + pos;
    *out = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return 4;
}

int GetU16LE(uint16_t* out, const uint8_t* buffer, int pos) {
    *out = static_cast<uint16_t>(buffer[pos] | (buffer[pos + 1] << 8));
    return 2;
}

int GetFloatLE(float* out, const uint8_t* buffer, int pos) {
    uint32_t bits;
    GetU32LE(&bits, buffer, pos);
    *out = BitsFloat(bits);
    return 4;
}

int PutU32LE(uint8_t* buffer, int pos, uint32_t value) {
    for (int i = 0; i < 4; ++i) buffer[pos + i] = static_cast<uint8_t>(value >> (8 * i));
    return 4;
}

int PutU16LE(uint8_t* buffer, int pos, uint16_t value) {
    buffer[pos] = static_cast<uint8_t>(value);
    buffer[pos + 1] = static_cast<uint8_t>(value >> 8);
    return 2;
}

int PutFloatLE(uint8_t* buffer, int pos, float value) { return PutU32LE(buffer, pos, FloatBits(value)); }

const char* GetExtension(const char* name) {
    const char* dot = strrchr(name, '.');
    return dot != nullptr ? dot + 1 : name + strlen(name);
}

void ToLower(char* text) {
    for (; *text != '\0'; ++text) *text = static_cast<char>(tolower(static_cast<unsigned char>(*text)));
}

int StrICmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = tolower(static_cast<unsigned char>(*a));
        int cb = tolower(static_cast<unsigned char>(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == '\0') return 0;
    }
}

NameListNode* SortNameList(NameListNode* head) {
    if (head == nullptr || head->next == nullptr) return head;
    NameListNode* slow = head;
    for (NameListNode* fast = head->next; fast != nullptr && fast->next != nullptr; fast = fast->next->next)
        slow = slow->next;
    NameListNode* second = slow->next;
    slow->next = nullptr;
    return MergeByName(SortNameList(head), SortNameList(second));
}

float RandomFloat(float lo, float hi) {
    float value = lo + static_cast<float>(rand()) * (hi - lo) * (1.0f / 2147483648.0f);
    // rand's largest values round up to 2^31 as floats, which would give hi itself.
    if (lo < hi && !(value < hi)) value = nextafterf(hi, lo);
    return value;
}

int RandomInt(int n) { return static_cast<int>((static_cast<long long>(n) * (rand() % 65536)) / 65536); }

namespace {

// ARGB(a, r, g, b) from channels, or ARGB(text) from hex digits. Missing channels are 0; the
// result is a whole number, so it stays exact.
int ArgbFunction() {
    uint32_t value;
    if (Lua::ArgCount() >= 2) {
        float channel[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4 && i < Lua::ArgCount(); ++i) channel[i] = static_cast<float>(Lua::CheckNumber(i + 1));
        value = ArgbFromFloats(channel[0], channel[1], channel[2], channel[3]);
    } else {
        value = ArgbFromHex(Lua::CheckString(1));
    }
    Lua::PushNumber(value);
    return 1;
}

}  // namespace

uint32_t ArgbFromFloats(float a, float r, float g, float b) {
    return (ChannelByte(a) << 24) | (ChannelByte(r) << 16) | (ChannelByte(g) << 8) | ChannelByte(b);
}

uint32_t ArgbFromHex(const char* text) {
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    else if (text[0] == '#' || text[0] == 'x' || text[0] == 'X') text += 1;
    uint32_t value = 0;
    for (; *text != '\0'; ++text) value = (value << 4) | static_cast<uint32_t>(HexDigit(static_cast<unsigned char>(*text)));
    return value;
}

void Open() {
    if (isOpen) return;
    Lua::Register("ARGB", ArgbFunction);
    isOpen = true;
}

void Close() { isOpen = false; }

}  // namespace Utility
