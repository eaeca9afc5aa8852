/*
 * Builds the movie from nested chunks: BeginChunk writes a placeholder size and remembers where it
 * is, and EndChunk goes back to fill it in. Open writes the headers and leaves two chunks
 * unfinished, the whole file and its movie list; AddFrame appends frame chunks to that list; Close
 * adds the index, completes both chunks and fills in the frame counts. The calls must come in that
 * order, on a file that can seek. A write error does not interrupt a method but sets a flag that
 * AddFrame and Close test.
 */
#include "core/Avi.h"

#include "core/ConsoleOutput.h"
#include "core/Utility.h"
#include "formats/Assert.h"

#include <cstdint>

namespace {

const uint32_t BitmapHeaderSize = 40;
const uint32_t HasIndex = 0x10;
const uint32_t KeyFrame = 0x10;
const long MovieDataStart = 4096;
const long MovieListHeaderSize = 12;  // "LIST", its size, "movi"
// The main header's data starts at byte 32, after 12 bytes each for the RIFF and LIST headers and
// 8 for the chunk header; four 32-bit fields precede the count. Adding or resizing a field ahead
// of it moves this offset and the next.
const long TotalFramesOffset = 48;
// The stream header's data starts at byte 108 and 32 bytes of fields precede the length.
const long StreamLengthOffset = 140;
const long IndexHeaderSize = 8;
const long IndexEntrySize = 16;
const long ChunkHeaderSize = 8;

// Rounds up to a multiple of 4: a width of 5 needs 15 bytes and gets 16.
int PaddedRowBytes(int width) { return (width * 3 + 3) & ~3; }

}  // namespace

void AVIWriter::Open(FILE* movieFile, int movieWidth, int movieHeight, int microsecondsPerFrame, long limit) {
    KESTRUNE_ASSERT(movieWidth > 0 && movieHeight > 0, "a movie needs a positive frame size");
    KESTRUNE_ASSERT(microsecondsPerFrame > 0, "a movie needs a positive frame time");
    // Multiplied in 64 bits, since the int product could overflow before the comparison; passing
    // this check is what lets frameSize be an int.
    KESTRUNE_ASSERT(static_cast<int64_t>(PaddedRowBytes(movieWidth)) * movieHeight <= MaxFileSize,
                    "the frame is too large for the AVI format");
    file = movieFile;
    width = movieWidth;
    height = movieHeight;
    depth = 0;
    frameCount = 0;
    frameSize = PaddedRowBytes(width) * height;
    sizeLimit = limit;
    writeFailed = false;
    stopped = false;
    row.assign(static_cast<size_t>(PaddedRowBytes(width)), 0);

    BeginChunk("RIFF");
    WriteCode("AVI ");
    BeginChunk("LIST");
    WriteCode("hdrl");
    WriteMainHeader(microsecondsPerFrame);
    BeginChunk("LIST");
    WriteCode("strl");
    WriteStreamHeader(microsecondsPerFrame);
    WriteBitmapHeader();
    EndChunk();
    EndChunk();
    // Filler so the movie data starts on a 4096-byte boundary.
    BeginChunk("JUNK");
    // The headers end at byte 220 and the filler's own header at 228, so 4096 - 12 - 228 = 3856
    // zeros follow. The list header then fills bytes 4084 to 4095.
    for (long fill = MovieDataStart - MovieListHeaderSize - ftell(file); fill > 0; --fill) {
        if (putc(0, file) == EOF) writeFailed = true;
    }
    EndChunk();
    BeginChunk("LIST");
    WriteCode("movi");
}

void AVIWriter::AddFrame(const uint8_t* pixels, int frameWidth, int frameHeight) {
    if (stopped) return;
    if (frameWidth != width || frameHeight != height) return Stop("the screen size changed.");
    long frameEnd = ftell(file) + ChunkHeaderSize + frameSize;
    // Counts the index too, so that Close still has room for it. A first frame of 640 x 480 ends
    // at 4096 + 8 + 921600 = 925704, and its index brings the file to 925728.
    if (ClosedSize(frameEnd, frameCount + 1) > sizeLimit) return Stop("the movie file is full.");
    BeginChunk("00db");
    WriteFrameRows(pixels);
    EndChunk();
    // Tested after EndChunk, so depth is back at 2 as Close requires; the frame is not counted and
    // gets no index entry.
    if (writeFailed) return Stop("writing the movie file failed.");
    ++frameCount;
}

void AVIWriter::Close() {
    KESTRUNE_ASSERT(file != nullptr && depth == 2, "Close a movie that Open started, once");
    EndChunk();
    BeginChunk("idx1");
    for (int i = 0; i < frameCount; ++i) {
        WriteCode("00db");
        Write32(KeyFrame);
        // Offsets count from the "movi" code, whose 4 bytes come before the first frame chunk:
        // frame 0 is at 4, frame 1 at 12 + frameSize.
        Write32(static_cast<uint32_t>(4 + static_cast<int64_t>(i) * (frameSize + ChunkHeaderSize)));
        Write32(static_cast<uint32_t>(frameSize));
    }
    EndChunk();
    while (depth > 0) EndChunk();
    Seek(TotalFramesOffset, SEEK_SET);
    Write32(static_cast<uint32_t>(frameCount));
    Seek(StreamLengthOffset, SEEK_SET);
    Write32(static_cast<uint32_t>(frameCount));
    Seek(0, SEEK_END);
    if (fflush(file) != 0) writeFailed = true;
    if (writeFailed) Console::Printf("Writing the movie file failed: it may be incomplete.");
}

void AVIWriter::BeginChunk(const char* code) {
    KESTRUNE_ASSERT(depth < StackSize, "too many nested AVI chunks: end one before beginning another");
    WriteCode(code);
    stack[depth++] = ftell(file);
    Write32(0);
}

void AVIWriter::EndChunk() {
    KESTRUNE_ASSERT(depth > 0, "EndChunk without an open chunk");
    long sizeField = stack[--depth];
    long end = ftell(file);
    Seek(sizeField, SEEK_SET);
    // The size leaves out the code and the size field itself: the main header's field is at 28 and
    // its data ends at 88, giving 56.
    Write32(static_cast<uint32_t>(end - sizeField - 4));
    Seek(end, SEEK_SET);
}

void AVIWriter::Seek(long offset, int whence) {
    if (fseek(file, offset, whence) != 0) writeFailed = true;
}

void AVIWriter::WriteCode(const char* code) {
    for (int i = 0; i < 4; ++i) {
        if (putc(static_cast<unsigned char>(code[i]), file) == EOF) writeFailed = true;
    }
}

void AVIWriter::Write32(uint32_t value) {
    if (Utility::WriteU32LE(file, value) != 4) writeFailed = true;
}

void AVIWriter::Write16(uint16_t value) {
    if (Utility::WriteU16LE(file, value) != 2) writeFailed = true;
}

void AVIWriter::WriteMainHeader(int microsecondsPerFrame) {
    BeginChunk("avih");
    Write32(static_cast<uint32_t>(microsecondsPerFrame));
    Write32(0);  // maximum bytes per second
    Write32(0);  // padding granularity
    Write32(HasIndex);
    Write32(0);  // total frames, patched at close
    Write32(0);  // initial frames
    Write32(1);  // streams
    Write32(static_cast<uint32_t>(frameSize));
    Write32(static_cast<uint32_t>(width));
    Write32(static_cast<uint32_t>(height));
    for (int i = 0; i < 4; ++i) Write32(0);
    EndChunk();
}

void AVIWriter::WriteStreamHeader(int microsecondsPerFrame) {
    BeginChunk("strh");
    WriteCode("vids");
    WriteCode("DIB ");
    Write32(0);  // flags
    Write16(0);  // priority
    Write16(0);  // language
    Write32(0);  // initial frames
    Write32(1);  // scale
    // Whole frames per second over a scale of 1, truncated: 40000 microseconds give 25, 33333 give
    // 30.
    Write32(static_cast<uint32_t>(1000000 / microsecondsPerFrame));
    Write32(0);  // start
    Write32(0);  // length, patched at close
    Write32(static_cast<uint32_t>(frameSize));
    Write32(0xffffffffu);  // quality: the default
    Write32(0);  // sample size
    Write32(0);
    Write32(0);
    Write32(static_cast<uint32_t>(width));
    Write32(static_cast<uint32_t>(height));
    EndChunk();
}

void AVIWriter::WriteBitmapHeader() {
    BeginChunk("strf");
    Write32(BitmapHeaderSize);
    Write32(static_cast<uint32_t>(width));
    Write32(static_cast<uint32_t>(height));  // positive: rows bottom-up
    Write16(1);   // planes
    Write16(24);  // bits per pixel
    Write32(0);   // uncompressed
    Write32(static_cast<uint32_t>(frameSize));
    for (int i = 0; i < 4; ++i) Write32(0);  // resolutions and colour counts
    EndChunk();
}

void AVIWriter::WriteFrameRows(const uint8_t* pixels) {
    const size_t sourceRowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = pixels + static_cast<size_t>(y) * sourceRowBytes;
        for (int x = 0; x < width; ++x) {
            // Reverses R, G, B to B, G, R and drops alpha. The padding bytes past 3 * width keep
            // the zeros Open put there.
            row[3 * x] = source[4 * x + 2];
            row[3 * x + 1] = source[4 * x + 1];
            row[3 * x + 2] = source[4 * x];
        }
        if (fwrite(row.data(), 1, row.size(), file) != row.size()) writeFailed = true;
    }
}

long AVIWriter::ClosedSize(long dataEnd, int frames) const {
    return dataEnd + IndexHeaderSize + IndexEntrySize * frames;
}

void AVIWriter::Stop(const char* reason) {
    Console::Printf("Movie recording stopped: %s", reason);
    stopped = true;
}
