#pragma once
// The GUI library's file layer: GG_File over a stdio stream, the one current path that
// prefixes every name the library opens, the check that keeps names from data files inside
// their directory, and the "gamegui.log" diagnostics.

#include <cstdio>

class GG_File {
protected:
    virtual ~GG_File() = default;  // callers close, never delete

public:
    // The next byte 0..255, or -1 at the end.
    virtual int readByte() = 0;
    // 1 when size bytes were read, else 0.
    virtual int read(void* buffer, int size) = 0;
    // Number of whole items of size bytes read.
    virtual int readItems(void* buffer, int size, int count) = 0;
    virtual int write(const void* buffer, int size) = 0;  // 1 or 0
    virtual int writeItems(const void* buffer, int size, int count) = 0;
    // 1 when every character of text (not the terminator) was written, else 0.
    virtual int writeString(const char* text) = 0;
    // Big-endian; 0, or -1 when the bytes ran out.
    virtual int readInt32(int* out) = 0;
    virtual int readInt16(int* out) = 0;  // unsigned
    virtual int tell() = 0;
    // Origin 1 from the start, 2 from the current position, 3 from the end; another origin
    // returns 0 without moving. 0 or -1.
    virtual int seek(int offset, int origin) = 0;
    // Reads at most n - 1 characters up to and including a line feed, terminated; a carriage
    // return right after the line feed is swallowed. 1 for a line, 0 at the end.
    virtual int readLine(char* buffer, int n) = 0;
    virtual int getLineCount() = 0;
    // Closes the file and deletes the object (callers never delete it).
    virtual void close() = 0;

};

class GG_FileC : public GG_File {
public:
    GG_FileC(FILE* stream, bool ownsStream);

    int readByte() override;
    int read(void* buffer, int size) override;
    int readItems(void* buffer, int size, int count) override;
    int write(const void* buffer, int size) override;
    int writeItems(const void* buffer, int size, int count) override;
    int writeString(const char* text) override;
    int readInt32(int* out) override;
    int readInt16(int* out) override;
    int tell() override;
    int seek(int offset, int origin) override;
    int readLine(char* buffer, int n) override;
    int getLineCount() override;
    void close() override;

    // Writes out what the stream still buffers: false when any write to it has failed, so a
    // writer learns before close whether its file is whole.
    bool flush();

private:
    ~GG_FileC() override;
    int readBigEndian(int bytes, int* out);

    FILE* stream;
    bool ownsStream;
    int lineCount = 0;
};

// The longest current path, without its terminator.
constexpr int GG_MaxPath = 255;
// The longest name the library opens: current path plus the name, without the terminator.
constexpr int GG_MaxFullName = 511;

// Opens current path + name. Modes: 1 "rb", 2 "wb", 3 "ab", 4 "r", 5 "w", 6 "a"; another mode,
// a joined name longer than GG_MaxFullName or a failed open gives null.
GG_FileC* GG_FileOpen(const char* name, int mode);
// A GG_File over a caller's stream; closing it leaves the stream open.
GG_FileC* GG_FileWrap(FILE* stream);

// Null clears the current path (0). A path of more than 254 characters returns 256 and leaves
// the current path as it was. Else copies it, appends "/" unless empty or already there: 0.
int GG_SetCurrentPath(const char* path);
// Copies the current path into buffer (n bytes, always terminated, cut to n - 1 characters):
// 0, or GG_ERR_NULLBUFFER for a null buffer.
int GG_GetCurrentPath(char* buffer, int n);
// Writes current path + name into out (n bytes): true when it fits, else out is empty.
bool GG_JoinCurrentPath(const char* name, char* out, int n);

// Whether name would lead outside the directory it is looked up in: it contains ".." or
// starts with "/".
bool GG_LeavesDirectory(const char* name);
// 0 when a name read from a data file stays inside the directory it is looked up in; one that
// would leave it is refused with GG_ERR_OPEN and a log line naming it, and must never be opened.
int GG_CheckDataName(const char* name);

// Appends text and a line feed to "gamegui.log" in the working directory. The first call of a
// run starts a fresh log; a log that cannot be opened drops the line.
void GG_Log(const char* text);
// printf-style GG_Log; the line is cut at 1023 characters.
void GG_LogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The next GG_Log starts a fresh log, as the first of a run does (tests).
void GG_LogRestart();

// What the last failed movie or font load failed on inside its own file, for the application's
// message, innermost first: "bitmap 'gui/score.psd' of font 'score.ggf'"; empty when its own
// file was the one that failed. The outermost load clears it as it starts (GG_ClearLoadFailure).
const char* GG_GetLoadFailure();
void GG_ClearLoadFailure();
// Adds a file that failed inside the load under way: kind ("bitmap", "font") and name.
void GG_NoteFailedFile(const char* kind, const char* name);
