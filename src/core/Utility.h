#pragma once
// Small services every module uses: data files under the mountain prefix with the
// "files-used.txt" log, text lines and plain names in data files, string helpers, name-list
// sorting, random numbers and the colour conversions behind the Lua function ARGB. The byte-order
// readers and writers that go with the files sit a layer below, shared with the GUI library
// (formats/ByteOrder.h).

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

#include "formats/ByteOrder.h"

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

// --- Text lines and names in data files -----------------------------------------

// Reads one line through its line feed into out (size > 0): at most size - 1 characters and the
// terminator, without the line feed and a carriage return before it. A longer line is read to
// its end all the same, so the fields after it stay in place, and gives false (out then holds
// its first size - 1 characters). A line cut short by the end of the file keeps what it has and
// leaves ReadPastEnd set.
bool ReadTextLine(FILE* file, char* out, size_t size);
// Writes text and a line feed; false when text holds a line feed or a carriage return (it would
// not read back as the same line) or a write failed.
bool WriteTextLine(FILE* file, const char* text);
// True for a name that stays in the directory it is looked up in: not empty, not "." or "..",
// without "/" or a backslash anywhere (so without a leading "/" either). Names read from data
// files and scripts are checked with it before they are opened.
bool IsPlainName(const char* name);
// Makes sure path is a directory: creates it (mode 0775) when it is missing or not one. False
// when it still is not (errno says why).
bool MakeDirectory(const char* path);
// Bytes from the file's position to its end, for checking a count before allocating by it; 0
// after a read past the end or when the file cannot seek. The position stays where it was.
long BytesLeft(FILE* file);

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
