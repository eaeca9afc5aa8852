/*
 * Turns a font description into text: a header, an optional LEADING line, then for each section a
 * BITMAP line followed by its glyph lines. Each line is built and checked in a fixed buffer before
 * it goes to the file, but the lines before it are already written by then, so an error can leave
 * a partial file. One table of used codes is shared by the sections, so a code repeated in a later
 * section is caught too.
 */
#include "gamegui/GG_FontWrite.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gamegui/GG_File.h"
#include "gamegui/GameGUI.h"

namespace {

const int MaxLineLength = 249;  // the reader's line, without its line feed

// word needs 8 bytes, for the seven letters of DEFAULT and the terminator. Codes 1 to 31, negative
// ones and those above 255 give false.
bool CodeWord(int code, char* word) {
    if (code == 0) strcpy(word, "DEFAULT");
    else if (code == 32) strcpy(word, "SPACE");
    else if (code > 32 && code < 256) snprintf(word, 2, "%c", static_cast<char>(code));
    else return false;
    return true;
}

bool Append(char* line, int* length, const char* format, float value) {
    if (!std::isfinite(value)) return false;
    int n = snprintf(line + *length, static_cast<size_t>(MaxLineLength + 1 - *length), format, value);
    // snprintf returns the length it wanted, not what it stored, so a cut number shows up here: at
    // length 245, " 0.125" returns 6, and 251 is past 249.
    if (n < 0 || *length + n > MaxLineLength) return false;
    *length += n;
    return true;
}

// The glyph's line with its line feed into line (MaxLineLength + 2 bytes); false when it
// cannot be written.
bool GlyphLine(const GG_FontDescription::Glyph& glyph, char* line) {
    size_t coordinates = glyph.vertices.size();
    if (coordinates % 2 != 0 || coordinates == 2 || coordinates == 4) return false;
    char word[8];
    if (!CodeWord(glyph.code, word)) return false;
    int length = snprintf(line, MaxLineLength + 1, "%s", word);
    // Nine significant digits read back as the same float.
    bool fits = Append(line, &length, " %.9g", glyph.baseline) && Append(line, &length, " %.9g", glyph.left) &&
                Append(line, &length, " %.9g", glyph.advance);
    for (size_t i = 0; fits && i < coordinates; ++i) fits = Append(line, &length, " %.9g", glyph.vertices[i]);
    if (!fits) return false;
    strcpy(line + length, "\n");
    return true;
}

int WriteLine(GG_File* file, const char* line) { return file->writeString(line) ? GG_OK : GG_ERR_FAIL; }

// A bitmap name the reader takes back whole from between its quotes and opens.
bool ReadableBitmapName(const std::string& name) {
    return name.find_first_of("\"\n") == std::string::npos && name.find("//") == std::string::npos &&
           !GG_LeavesDirectory(name.c_str());
}

// The section's lines; defined marks the codes written so far.
int WriteSection(GG_File* file, const GG_FontDescription::Section& section, bool defined[256]) {
    char line[MaxLineLength + 2];
    if (section.bitmap.empty()) {
        strcpy(line, "BITMAP NULL\n");
    } else {
        if (!ReadableBitmapName(section.bitmap)) return GG_ERR_BADARG;
        int n = snprintf(line, sizeof line, "BITMAP \"%s\"\n", section.bitmap.c_str());
        // n counts the line feed, hence the + 1. The fixed part takes 10 characters, which leaves
        // 240 for the name.
        if (n < 0 || n > MaxLineLength + 1) return GG_ERR_BADARG;
    }
    if (WriteLine(file, line) != GG_OK) return GG_ERR_FAIL;
    for (const GG_FontDescription::Glyph& glyph : section.glyphs) {
        // GlyphLine must run first: it refuses codes outside 0 to 255, which keeps the index into
        // defined in range.
        if (!GlyphLine(glyph, line) || defined[glyph.code]) return GG_ERR_BADARG;
        defined[glyph.code] = true;
        if (WriteLine(file, line) != GG_OK) return GG_ERR_FAIL;
    }
    return GG_OK;
}

}  // namespace

int GG_WriteFont(GG_File* file, const GG_FontDescription& font) {
    if (file == nullptr || !std::isfinite(font.leading)) return GG_ERR_BADARG;
    if (WriteLine(file, "GAMEGUIFONT 1.0\n") != GG_OK) return GG_ERR_FAIL;
    // The reader refuses LEADING 0 but starts from 0, so leaving the line out gives 0 back.
    if (font.leading > 0) {
        char line[64];
        snprintf(line, sizeof line, "LEADING %.9g\n", font.leading);
        if (WriteLine(file, line) != GG_OK) return GG_ERR_FAIL;
    }
    bool defined[256] = {};
    for (const GG_FontDescription::Section& section : font.sections) {
        int code = WriteSection(file, section, defined);
        if (code != GG_OK) return code;
    }
    return GG_OK;
}
