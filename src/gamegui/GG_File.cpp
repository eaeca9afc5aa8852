/*
 * Wraps stdio streams behind the GG_File interface and keeps three pieces of process-wide state:
 * the path prefix, the log's fresh-start flag and the load failure text. An open joins the prefix
 * to the name, maps the mode number to a stdio string and returns a heap object that lives until
 * close. Names taken from data files need GG_CheckDataName first, since opening does not call it.
 */
#include "gamegui/GG_File.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "gamegui/GameGUI.h"

namespace {

// Either empty or ending in "/", so joining is plain concatenation.
char currentPath[GG_MaxPath + 1] = "";
bool logStartsFresh = true;
std::string loadFailure;

const char* StdioMode(int mode) {
    static const char* const modes[] = {"rb", "wb", "ab", "r", "w", "a"};
    if (mode < 1 || mode > 6) return nullptr;
    return modes[mode - 1];
}

int StdioOrigin(int origin) {
    switch (origin) {
    case 1: return SEEK_SET;
    case 2: return SEEK_CUR;
    case 3: return SEEK_END;
    default: return -1;
    }
}

}  // namespace

GG_FileC::GG_FileC(FILE* stream, bool ownsStream) : stream(stream), ownsStream(ownsStream) {}

GG_FileC::~GG_FileC() {
    if (ownsStream) fclose(stream);
}

int GG_FileC::readByte() {
    int c = fgetc(stream);
    return c == EOF ? -1 : c;
}

int GG_FileC::read(void* buffer, int size) {
    // stdio takes an unsigned size, so a negative one must be stopped before the cast.
    if (size <= 0) return 0;
    // The whole buffer is one item, so a short read gives 0 even though the stream has moved and
    // part of the buffer may be filled.
    return fread(buffer, static_cast<size_t>(size), 1, stream) == 1 ? 1 : 0;
}

int GG_FileC::readItems(void* buffer, int size, int count) {
    if (size <= 0 || count <= 0) return 0;
    return static_cast<int>(fread(buffer, static_cast<size_t>(size), static_cast<size_t>(count), stream));
}

int GG_FileC::write(const void* buffer, int size) {
    if (size <= 0) return 0;
    return fwrite(buffer, static_cast<size_t>(size), 1, stream) == 1 ? 1 : 0;
}

int GG_FileC::writeItems(const void* buffer, int size, int count) {
    if (size <= 0 || count <= 0) return 0;
    return static_cast<int>(fwrite(buffer, static_cast<size_t>(size), static_cast<size_t>(count), stream));
}

int GG_FileC::writeString(const char* text) {
    size_t length = strlen(text);
    return fwrite(text, 1, length, stream) == length ? 1 : 0;
}

// Shifts each byte in from the right: 0x01 then 0x02 gives 1 * 256 + 2 = 258. Two bytes of 0xFF
// give 65535, not -1. When the bytes run out, out keeps its old value but those already read stay
// consumed.
int GG_FileC::readBigEndian(int bytes, int* out) {
    unsigned value = 0;
    for (int i = 0; i < bytes; ++i) {
        int c = fgetc(stream);
        if (c == EOF) return -1;
        value = (value << 8) | static_cast<unsigned>(c);
    }
    *out = static_cast<int>(value);
    return 0;
}

int GG_FileC::readInt32(int* out) { return readBigEndian(4, out); }

int GG_FileC::readInt16(int* out) { return readBigEndian(2, out); }

int GG_FileC::tell() { return static_cast<int>(ftell(stream)); }

int GG_FileC::seek(int offset, int origin) {
    int whence = StdioOrigin(origin);
    if (whence < 0) return 0;
    return fseek(stream, offset, whence) == 0 ? 0 : -1;
}

// A line longer than n - 1 characters comes back in pieces over several calls, and each piece adds
// one to lineCount. A carriage return before the line feed stays in the buffer.
int GG_FileC::readLine(char* buffer, int n) {
    if (n <= 0) return 0;
    int length = 0;
    while (length < n - 1) {
        int c = fgetc(stream);
        if (c == EOF) break;
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[length] = '\0';
    if (length == 0) return 0;
    // A line feed followed by a carriage return ends one line, not two.
    int next = fgetc(stream);
    if (next != EOF && next != '\r') ungetc(next, stream);
    ++lineCount;
    return 1;
}

int GG_FileC::getLineCount() { return lineCount; }

// Works only for objects made with new; the pointer is dead afterwards. The destructor closes the
// stream only if it is owned.
void GG_FileC::close() { delete this; }

// fflush reports only its own failure; ferror also remembers earlier failed writes.
bool GG_FileC::flush() { return fflush(stream) == 0 && ferror(stream) == 0; }

GG_FileC* GG_FileOpen(const char* name, int mode) {
    const char* stdioMode = StdioMode(mode);
    if (stdioMode == nullptr) return nullptr;
    char fullName[GG_MaxFullName + 1];
    if (!GG_JoinCurrentPath(name, fullName, sizeof fullName)) return nullptr;
    FILE* stream = fopen(fullName, stdioMode);
    if (stream == nullptr) return nullptr;
    return new GG_FileC(stream, true);
}

GG_FileC* GG_FileWrap(FILE* stream) { return new GG_FileC(stream, false); }

int GG_SetCurrentPath(const char* path) {
    if (path == nullptr) {
        currentPath[0] = '\0';
        return 0;
    }
    size_t length = strlen(path);
    // 254 characters plus the added "/" and the terminator exactly fill the 256 bytes.
    if (length > GG_MaxPath - 1) return 256;
    memcpy(currentPath, path, length + 1);
    if (length > 0 && path[length - 1] != '/') {
        currentPath[length] = '/';
        currentPath[length + 1] = '\0';
    }
    return 0;
}

int GG_GetCurrentPath(char* buffer, int n) {
    if (buffer == nullptr) return GG_ERR_NULLBUFFER;
    if (n <= 0) return 0;
    size_t length = strnlen(currentPath, static_cast<size_t>(n - 1));
    memcpy(buffer, currentPath, length);
    buffer[length] = '\0';
    return 0;
}

bool GG_JoinCurrentPath(const char* name, char* out, int n) {
    int length = snprintf(out, static_cast<size_t>(n), "%s%s", currentPath, name);
    // snprintf returns the length the full name needs, so 512 or more in a 512-byte buffer means
    // it was cut.
    if (length < 0 || length >= n) {
        if (n > 0) out[0] = '\0';
        return false;
    }
    return true;
}

// Matches ".." anywhere, so a plain name such as "a..b" is refused too.
bool GG_LeavesDirectory(const char* name) { return strstr(name, "..") != nullptr || name[0] == '/'; }

int GG_CheckDataName(const char* name) {
    if (!GG_LeavesDirectory(name)) return 0;
    GG_LogF("error: refused file name outside its directory: '%s'", name);
    return GG_ERR_OPEN;
}

void GG_Log(const char* text) {
    const char* mode = logStartsFresh ? "w" : "a";
    // Cleared before the open, so a failed first open still uses up the fresh start.
    logStartsFresh = false;
    FILE* log = fopen("gamegui.log", mode);
    if (log == nullptr) return;
    fputs(text, log);
    fputc('\n', log);
    fclose(log);
}

void GG_LogF(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    GG_Log(line);
}

void GG_LogRestart() { logStartsFresh = true; }

const char* GG_GetLoadFailure() { return loadFailure.c_str(); }

void GG_ClearLoadFailure() { loadFailure.clear(); }

void GG_NoteFailedFile(const char* kind, const char* name) {
    // Callers add names from the inside out: bitmap 'a', then font 'b', gives "bitmap 'a' of font
    // 'b'".
    if (!loadFailure.empty()) loadFailure += " of ";
    loadFailure += std::string(kind) + " '" + name + "'";
}
