#pragma once
// Line and word routines the GUI's movie, script and font readers share. White space is
// blank, tab, line feed and carriage return; a word is a run of other characters.

// Cuts line at the first "//" (inside quotes too) or line feed and trims both ends in place:
// 1 when nothing is left, else 0.
int GG_StripComment(char* line);
// Removes leading (moving the rest down) and trailing white space in place.
void GG_Trim(char* text);
// Copies the first word into word (as long as line) and returns the position just after it;
// with no word, word is empty and the result null.
const char* GG_GetFirstWord(const char* line, char* word);
// Skips leading white space, the first word and the white space after it; null gives null.
const char* GG_SkipFirstWord(const char* line);
// Copies the text between the first double quote and the next one into out (as long as
// line), terminated: 1, or 0 when there is no such pair.
int GG_GetQuoted(const char* line, char* out);
// The same search: a pointer just after the first quote and the length, or null.
const char* GG_FindQuoted(const char* line, int* length);
// a..z to A..Z in place.
void GG_ToUpper(char* text);
// The part after the last separator ("\" or "/"); a path of 2 characters or less, or one
// without a separator after its first character, is returned whole.
const char* GG_BaseName(const char* path);
// 1 for an empty line, one blank up to its end or line feed, or one whose first non-blank
// characters are "//"; else 0.
int GG_IsCommentLine(const char* line);
