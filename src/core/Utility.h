#pragma once
// Small services every module uses: data files under the mountain prefix with the
// "files-used.txt" log, byte-order readers and writers, string helpers, name-list
// sorting, random numbers and the colour conversions behind the Lua function ARGB.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace Utility {

// --- Files -------------------------------------------------------------------

// Sets the data prefix to the first 199 characters of directory plus "/"; an empty directory clears it.
void SetDataPrefix(const char* directory);
const char* GetDataPrefix();

// Opens prefix + name first, then name; logs the name used (the plain name when the prefixed
// open fails) to "files-used.txt". Null when neither opens.
FILE* OpenFile(const char* name, const char* mode);

// stat on prefix + name, then on name; stat's result (0 when found).
int StatFile(const char* name, struct stat* result);

// Closes the "files-used.txt" log, so the next logged name starts a new one (tests, shut-down).
void CloseFileLog();

struct FileCloser {
    void operator()(FILE* file) const { if (file != nullptr) fclose(file); }
};
// Owns a FILE*, closing it on every path out of a loader.
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// True once a read on file went past its end or failed. Sticky until the file is closed or
// repositioned (fseek and rewind clear it), so a loader checks it before it seeks on.
// Every loader checks it: the readers below give all-ones values past the end.
bool ReadPastEnd(FILE* file);

// --- Byte-order readers and writers on files ---------------------------------

uint32_t ReadU32LE(FILE* file);
uint16_t ReadU16LE(FILE* file);
float ReadFloatLE(FILE* file);
uint32_t ReadU32BE(FILE* file);
uint16_t ReadU16BE(FILE* file);

// Each returns the number of bytes written (4 or 2); fewer on a failed write.
int WriteU32LE(FILE* file, uint32_t value);
int WriteU16LE(FILE* file, uint16_t value);
int WriteFloatLE(FILE* file, float value);
int WriteU32BE(FILE* file, uint32_t value);
int WriteU16BE(FILE* file, uint16_t value);

// --- Byte-order access in memory buffers; each returns the bytes used ----------

int GetU32LE(uint32_t* out, const uint8_t* buffer, int pos);
int GetU16LE(uint16_t* out, const uint8_t* buffer, int pos);
int GetFloatLE(float* out, const uint8_t* buffer, int pos);
int PutU32LE(uint8_t* buffer, int pos, uint32_t value);
int PutU16LE(uint8_t* buffer, int pos, uint16_t value);
int PutFloatLE(uint8_t* buffer, int pos, float value);

// --- Strings -----------------------------------------------------------------

// The text after the last ".", or the empty text at the end of name.
const char* GetExtension(const char* name);
// Lower-cases text in place.
void ToLower(char* text);
// Case-insensitive compare: -1, 0 or 1; a prefix sorts first.
int StrICmp(const char* a, const char* b);

// The first two fields of any node a caller wants sorted by name.
struct NameListNode {
    NameListNode* next;
    const char* name;
};
// Merge-sorts a singly linked list by name (case-insensitive, ascending); returns the new head.
NameListNode* SortNameList(NameListNode* head);

// --- Random numbers ----------------------------------------------------------

// lo <= result < hi.
float RandomFloat(float lo, float hi);
// 0 <= result < n for n > 0.
int RandomInt(int n);

// --- Colours (the Lua function ARGB) -----------------------------------------

// Each channel (nominally 0..1) times 255, truncated and clamped to 0..255, packed as 0xAARRGGBB.
uint32_t ArgbFromFloats(float a, float r, float g, float b);
// Hex digits, optionally after "0x", "#" or "x"; a non-hex character counts as 0.
uint32_t ArgbFromHex(const char* text);

// Registers the Lua function ARGB once; Close clears the flag.
void Open();
void Close();

}  // namespace Utility
