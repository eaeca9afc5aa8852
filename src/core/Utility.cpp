/*
 * Opens data files under a settable prefix with a fallback to the plain name, and supplies text,
 * list, random and colour helpers. SetDataPrefix fills one static buffer that OpenFile and
 * StatFile read on each call, so a change affects later lookups only. The log opens itself at the
 * first name and stays open until CloseFileLog. Open only registers the colour function with Lua;
 * the other helpers work without it.
 */
#include "core/Utility.h"

#include "core/Lua.h"
#include "formats/Assert.h"

#include <algorithm>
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
// Keeps a failed open from being tried again for each name; CloseFileLog clears it.
bool fileLogFailed = false;
bool isOpen = false;

void LogName(const char* name) {
    if (fileLog == nullptr && !fileLogFailed) {
        fileLog = fopen("files-used.txt", "w");
        fileLogFailed = fileLog == nullptr;
    }
    if (fileLog != nullptr) {
        fprintf(fileLog, "%s\n", name);
        // Flushed per name, so the names logged so far survive a crash of the program.
        fflush(fileLog);
    }
}

void JoinWithPrefix(char* joined, const char* name) {
    snprintf(joined, MaxJoinedName + 1, "%s%s", dataPrefix, name);
}

// The range checks come before the cast, since converting an out-of-range float to an integer is
// undefined; 0.5 gives 127.5 and so 127.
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
        // Points at the list variable with the smaller head, so the loop's last step advances that
        // list; a tie takes a, which keeps equal names in their old order.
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
    // Logged before the open, so a name that fails is listed too and errno on return is fopen's
    // own.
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
    // fast starts one node ahead so that two nodes split into one and one; starting at head would
    // leave the second half empty and the recursion would never end.
    for (NameListNode* fast = head->next; fast != nullptr && fast->next != nullptr; fast = fast->next->next)
        slow = slow->next;
    NameListNode* second = slow->next;
    slow->next = nullptr;
    return MergeByName(SortNameList(head), SortNameList(second));
}

bool ReadTextLine(FILE* file, char* out, size_t size) {
    KESTRUNE_ASSERT(size > 0, "ReadTextLine needs room for the terminator at least");
    size_t length = 0;  // of the whole line, without its line feed
    bool endsInReturn = false;
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') {
        // Counting goes on past the buffer: with size 4, "abc" and a carriage return store abc and
        // reach length 4, then dropping the return gives 3, which fits.
        if (length < size - 1) out[length] = static_cast<char>(c);
        ++length;
        endsInReturn = c == '\r';
    }
    if (endsInReturn) --length;
    out[std::min(length, size - 1)] = '\0';
    return length <= size - 1;
}

bool WriteTextLine(FILE* file, const char* text) {
    if (strpbrk(text, "\r\n") != nullptr) return false;
    return fputs(text, file) != EOF && fputc('\n', file) != EOF;
}

bool IsPlainName(const char* name) {
    return name[0] != '\0' && strpbrk(name, "/\\") == nullptr && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

bool MakeDirectory(const char* path) {
    struct stat status;
    if (stat(path, &status) == 0 && S_ISDIR(status.st_mode)) return true;
    // Creates the last path component only; a plain file at path makes mkdir fail.
    return mkdir(path, 0775) == 0;
}

long BytesLeft(FILE* file) {
    // Must come before the seeks, because a successful fseek clears the end-of-file flag.
    if (ReadPastEnd(file)) return 0;
    long here = ftell(file);
    if (here < 0 || fseek(file, 0, SEEK_END) != 0) return 0;
    long end = ftell(file);
    if (fseek(file, here, SEEK_SET) != 0 || end < here) return 0;
    return end - here;
}

float RandomFloat(float lo, float hi) {
    float value = lo + static_cast<float>(rand()) * (hi - lo) * (1.0f / 2147483648.0f);
    // rand's largest values round up to 2^31 as floats, which would give hi itself.
    if (lo < hi && !(value < hi)) value = nextafterf(hi, lo);
    return value;
}

// Scales 16 bits of rand to n: for n = 10 the largest, 65535, gives 655350 / 65536 = 9. The 64-bit
// product keeps a large n from overflowing.
int RandomInt(int n) { return static_cast<int>((static_cast<long long>(n) * (rand() % 65536)) / 65536); }

namespace {

// ARGB(a, r, g, b) from channels, or ARGB(text) from hex digits. Missing channels are 0; the
// result is a whole number, so it stays exact.
int ArgbFunction() {
    uint32_t value;
    // Two or more arguments are channels, so ARGB(1, 0.5) gives 0xFF7F0000; a single one is read
    // as hex text.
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
    // Digits past the eighth push the first ones out at the top; "#FF8000" gives 0x00FF8000, with
    // alpha 0.
    for (; *text != '\0'; ++text) value = (value << 4) | static_cast<uint32_t>(HexDigit(static_cast<unsigned char>(*text)));
    return value;
}

void Open() {
    if (isOpen) return;
    Lua::Register("ARGB", ArgbFunction);
    isOpen = true;
}

// The next Open registers ARGB again; the file log is left as it is.
void Close() { isOpen = false; }

}  // namespace Utility
