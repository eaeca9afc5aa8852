#pragma once
// Small services every module uses: data files under the mountain prefix with the
// "files-used.txt" log, string helpers, name-list sorting, random numbers and the colour
// conversions behind the Lua function ARGB. The byte-order readers and writers that go with
// the files sit a layer below, shared with the GUI library (formats/ByteOrder.h).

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
