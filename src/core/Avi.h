#pragma once
// The movie recorder's file format: an uncompressed AVI with one stream of 24-bit bottom-up
// bitmaps. The RIFF structure is written as the movie goes; sizes and frame counts are patched
// when it is closed.

#include <cstdint>
#include <cstdio>
#include <vector>

class AVIWriter {
public:
    // Sizes and offsets stay within a signed 32-bit field, which every reader of the format takes.
    static constexpr long MaxFileSize = 0x7fffffff;

    // Starts a movie on file (not owned; positioned at its start) and writes everything up to the
    // "movi" code. The file never grows past sizeLimit: a frame that would pass it ends the
    // recording with a console line, leaving a valid movie.
    void Open(FILE* file, int width, int height, int microsecondsPerFrame, long sizeLimit = MaxFileSize);
    // Writes one frame from width x height pixels of 4 bytes in memory order R, G, B, A, rows
    // bottom-up, as a frame is read back. A frame of another size than the movie's, a full file
    // or a failed write ends the recording with a console line; later frames are dropped.
    void AddFrame(const uint8_t* pixels, int width, int height);
    // Writes the index and patches all sizes and both frame counts; leaves the position at the end
    // with everything written out, and says on the console when any write of the movie failed.
    // The caller then closes the file.
    void Close();

    // Writes the code and a zero size field whose position goes on the stack of open chunks.
    void BeginChunk(const char* code);
    // Patches the last open chunk's size to what was written since its size field.
    void EndChunk();

    int FrameCount() const { return frameCount; }
    // Bytes per frame: rows of 3-byte pixels, each padded to a multiple of 4.
    int FrameSize() const { return frameSize; }

private:
    static constexpr int StackSize = 10;

    void WriteCode(const char* code);
    void Write32(uint32_t value);
    void Write16(uint16_t value);
    void WriteMainHeader(int microsecondsPerFrame);
    void WriteStreamHeader(int microsecondsPerFrame);
    void WriteBitmapHeader();
    void WriteFrameRows(const uint8_t* pixels);
    // fseek, which writes out stdio's buffer: a failure there is a failed write.
    void Seek(long offset, int whence);
    // Bytes the file holds once Close has indexed frames frames, with dataEnd bytes before the index.
    long ClosedSize(long dataEnd, int frames) const;
    void Stop(const char* reason);

    FILE* file = nullptr;
    long stack[StackSize] = {};
    int depth = 0;
    int frameCount = 0;
    int frameSize = 0;
    int width = 0;
    int height = 0;
    long sizeLimit = MaxFileSize;
    bool writeFailed = false;
    bool stopped = false;
    std::vector<uint8_t> row;  // one padded row in file order, reused by every frame
};
