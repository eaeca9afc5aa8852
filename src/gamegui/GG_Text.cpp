/*
 * Cuts and scans text lines without allocating: each function edits the caller's buffer in place,
 * copies into it, or returns a pointer into the text it was given. Word scanning rests on two
 * small skips, over white space and over a word, which both stop at the terminator, so an empty
 * string needs no special case. Copies take no buffer size; an output as long as the input line,
 * terminator included, is enough.
 */
#include "gamegui/GG_Text.h"

#include <cstring>

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

const char* SkipWhite(const char* text) {
    while (IsWhite(*text)) ++text;
    return text;
}

const char* SkipWord(const char* text) {
    while (*text != '\0' && !IsWhite(*text)) ++text;
    return text;
}

}  // namespace

int GG_StripComment(char* line) {
    // The comment is cut first, so blanks that stood before it are trailing ones by the time
    // GG_Trim runs: "  a b // c" becomes "a b".
    char* comment = strstr(line, "//");
    if (comment != nullptr) *comment = '\0';
    char* lineFeed = strchr(line, '\n');
    if (lineFeed != nullptr) *lineFeed = '\0';
    GG_Trim(line);
    return line[0] == '\0' ? 1 : 0;
}

void GG_Trim(char* text) {
    const char* start = SkipWhite(text);
    size_t length = strlen(start);
    // Source and target overlap, hence memmove; the extra byte moves the terminator too.
    memmove(text, start, length + 1);
    while (length > 0 && IsWhite(text[length - 1])) text[--length] = '\0';
}

const char* GG_GetFirstWord(const char* line, char* word) {
    const char* start = SkipWhite(line);
    const char* end = SkipWord(start);
    size_t length = static_cast<size_t>(end - start);
    memcpy(word, start, length);
    word[length] = '\0';
    return length == 0 ? nullptr : end;
}

const char* GG_SkipFirstWord(const char* line) {
    if (line == nullptr) return nullptr;
    return SkipWhite(SkipWord(SkipWhite(line)));
}

const char* GG_FindQuoted(const char* line, int* length) {
    const char* open = strchr(line, '"');
    if (open == nullptr) return nullptr;
    const char* close = strchr(open + 1, '"');
    if (close == nullptr) return nullptr;
    *length = static_cast<int>(close - open - 1);
    return open + 1;
}

int GG_GetQuoted(const char* line, char* out) {
    int length = 0;
    const char* start = GG_FindQuoted(line, &length);
    if (start == nullptr) {
        out[0] = '\0';
        return 0;
    }
    memcpy(out, start, static_cast<size_t>(length));
    out[length] = '\0';
    return 1;
}

void GG_ToUpper(char* text) {
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
    }
}

const char* GG_BaseName(const char* path) {
    if (strlen(path) <= 2) return path;
    const char* base = path;
    // Starting at the second character, "/abc" comes back whole while "a/b.ggm" gives "b.ggm".
    for (const char* p = path + 1; *p != '\0'; ++p) {
        if (IsSeparator(*p)) base = p + 1;
    }
    return base;
}

int GG_IsCommentLine(const char* line) {
    while (*line == ' ' || *line == '\t' || *line == '\r') ++line;
    if (*line == '\0' || *line == '\n') return 1;
    return line[0] == '/' && line[1] == '/' ? 1 : 0;
}
