/*
 * Records small movies with AVIWriter and checks the resulting bytes without a video library.
 * Frames with a computable pattern go through the writer into a temporary file, which is then read
 * back whole and split into a tree of chunks. The tree is compared as text first, and only then
 * are sizes, header fields, index entries and pixels checked at their offsets. Other tests end a
 * recording early, through the size limit or a frame of another size. The last one replaces the
 * file with a stream that runs out of room and looks for the message on the console.
 */
#include "core/Avi.h"

#include "core/ConsoleOutput.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using TestEnvironment::TempDir;

namespace {

// Reads a little-endian value: the bytes 00 10 0E 00 give 4096 + 917504 = 921600. An offset too
// near the end fails the test and returns 0, so that the caller can go on.
uint32_t U32At(const std::string& bytes, size_t offset) {
    if (offset + 4 > bytes.size()) {
        ADD_FAILURE() << "read past the end of the file at " << offset;
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    // The top byte is widened to unsigned before the shift, since a value of 128 or more shifted
    // by 24 does not fit in an int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Reads four bytes and keeps the low two, so four bytes must be left at the offset even for a
// 16-bit field.
uint16_t U16At(const std::string& bytes, size_t offset) { return static_cast<uint16_t>(U32At(bytes, offset)); }

// The size is the one stored in the file: it leaves out the 8-byte chunk header and any padding
// byte. Chunks other than RIFF and LIST have an empty listType and no children.
struct Chunk {
    std::string code;      // the four-character code
    std::string listType;  // for "RIFF" and "LIST": the code after the size
    size_t offset;         // of the code
    uint32_t size;
    std::vector<Chunk> children;
};

// A small RIFF walker: reads the chunks in [begin, end), descending into RIFF and LIST chunks,
// and fails the test where a chunk passes the end of what holds it.
std::vector<Chunk> WalkChunks(const std::string& bytes, size_t begin, size_t end) {
    std::vector<Chunk> chunks;
    size_t at = begin;
    while (at < end) {
        if (end - at < 8) {
            ADD_FAILURE() << "a chunk header at " << at << " passes its parent's end " << end;
            break;
        }
        Chunk chunk{bytes.substr(at, 4), "", at, U32At(bytes, at + 4), {}};
        // A chunk that passes its parent's end is reported and left out. The chunks before it are
        // still returned, so the shape shows how far the file was intact.
        size_t dataEnd = at + 8 + chunk.size;
        if (dataEnd > end) {
            ADD_FAILURE() << chunk.code << " at " << at << " of size " << chunk.size << " passes " << end;
            break;
        }
        if (chunk.code == "RIFF" || chunk.code == "LIST") {
            // The stored size includes the four bytes of the list type, so the children start 12
            // bytes after the chunk but still end at dataEnd.
            chunk.listType = bytes.substr(at + 8, 4);
            chunk.children = WalkChunks(bytes, at + 12, dataEnd);
        }
        chunks.push_back(chunk);
        // Chunks start at even offsets, and the padding byte is not in the size: a chunk of size 5
        // takes 8 + 5 + 1 = 14 bytes.
        at = dataEnd + (chunk.size & 1);
    }
    return chunks;
}

// The nesting as text, for example "RIFF(AVI ){LIST(hdrl){avih} JUNK}".
std::string Shape(const std::vector<Chunk>& chunks) {
    std::string shape;
    for (const Chunk& chunk : chunks) {
        if (!shape.empty()) shape += " ";
        shape += chunk.code;
        // A list without children still prints its braces, so a movie without frames shows
        // "LIST(movi){}".
        if (!chunk.listType.empty()) shape += "(" + chunk.listType + "){" + Shape(chunk.children) + "}";
    }
    return shape;
}

// The factors make neighbouring pixels, rows, channels and frames differ, so swapped or shifted
// data is noticed. At x = 1, y = 2 in frame 0, channel 0 is 13 and channel 2 is 153. Larger sums
// wrap at 256.
uint8_t PatternByte(int x, int y, int channel, int frame) {
    return static_cast<uint8_t>(x * 3 + y * 5 + channel * 70 + frame * 11);
}

// Builds tightly packed rows of four bytes per pixel, the layout that AddFrame is given.
std::vector<uint8_t> Frame(int width, int height, int frame) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) pixels[(static_cast<size_t>(y) * width + x) * 4 + c] = PatternByte(x, y, c, frame);
        }
    }
    return pixels;
}

class AviMovie : public ::testing::Test {
protected:
    // Opens a movie in the temporary directory; Finish closes it and returns the file's bytes.
    void Start(int width, int height, long limit = AVIWriter::MaxFileSize) {
        file = fopen(dir.File("movie.avi").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        writer.Open(file, width, height, 33333, limit);
    }
    void AddFrames(int width, int height, int count) {
        for (int i = 0; i < count; ++i) writer.AddFrame(Frame(width, height, i).data(), width, height);
    }
    std::string Finish() {
        // The writer has to be closed before the stream, because it still writes the index. The
        // stream belongs to the fixture, which closes it here.
        writer.Close();
        EXPECT_EQ(fclose(file), 0);
        return dir.Read("movie.avi");
    }

    // Checks the whole structure of a movie of frames frames of width x height.
    void ExpectValidMovie(const std::string& bytes, int width, int height, int frames) {
        // Rows are rounded up to a multiple of 4 bytes: 1366 pixels take 4098 bytes and become
        // 4100, 640 pixels stay at 1920, and a single pixel grows from 3 to 4.
        const uint32_t rowBytes = (width * 3 + 3) & ~3;
        const uint32_t frameSize = rowBytes * height;
        std::vector<Chunk> top = WalkChunks(bytes, 0, bytes.size());
        std::string frameCodes;
        for (int i = 0; i < frames; ++i) frameCodes += i == 0 ? "00db" : " 00db";
        // Stops here on a mismatch, because the checks below index into children that exist only
        // if the shape is right.
        ASSERT_EQ(Shape(top), "RIFF(AVI ){LIST(hdrl){avih LIST(strl){strh strf}} JUNK LIST(movi){" + frameCodes +
                                  "} idx1}");
        const Chunk& riff = top[0];
        EXPECT_EQ(riff.size, bytes.size() - 8);
        // This is 4 + (8 + 56) + (8 + 124): the list type, the main header chunk and the strl
        // list. The 124 in turn is 4 + (8 + 64) + (8 + 40).
        EXPECT_EQ(riff.children[0].size, 200u);
        EXPECT_EQ(riff.children[0].children[1].size, 124u);
        const Chunk& movi = riff.children[2];
        // The list header takes 12 bytes, so the JUNK filler in front of it makes the first frame
        // chunk start at 4096.
        EXPECT_EQ(movi.offset, 4084u);
        EXPECT_EQ(movi.size, 4 + frames * (8 + frameSize));

        // Main header, stream header and bitmap header.
        EXPECT_EQ(U32At(bytes, 32), 33333u);
        // The fixed offsets work because the headers have fixed sizes: the data of avih starts at
        // 32, that of strh at 108 and that of strf at 180.
        EXPECT_EQ(U32At(bytes, 44), 0x10u);
        EXPECT_EQ(U32At(bytes, 48), static_cast<uint32_t>(frames));
        EXPECT_EQ(U32At(bytes, 56), 1u);
        EXPECT_EQ(U32At(bytes, 60), frameSize);
        EXPECT_EQ(U32At(bytes, 64), static_cast<uint32_t>(width));
        EXPECT_EQ(U32At(bytes, 68), static_cast<uint32_t>(height));
        EXPECT_EQ(bytes.substr(108, 8), "vidsDIB ");
        EXPECT_EQ(U32At(bytes, 128), 1u);
        EXPECT_EQ(U32At(bytes, 132), 30u) << "rate 1000000 / 33333";
        EXPECT_EQ(U32At(bytes, 140), static_cast<uint32_t>(frames));
        EXPECT_EQ(U32At(bytes, 144), frameSize);
        EXPECT_EQ(U32At(bytes, 148), 0xffffffffu);
        EXPECT_EQ(U32At(bytes, 164), static_cast<uint32_t>(width));
        EXPECT_EQ(U32At(bytes, 168), static_cast<uint32_t>(height));
        EXPECT_EQ(U32At(bytes, 180), 40u);
        EXPECT_EQ(U32At(bytes, 184), static_cast<uint32_t>(width));
        EXPECT_EQ(U32At(bytes, 188), static_cast<uint32_t>(height));
        EXPECT_EQ(U16At(bytes, 192), 1u);
        EXPECT_EQ(U16At(bytes, 194), 24u);
        EXPECT_EQ(U32At(bytes, 200), frameSize);

        // Frames and their index entries.
        const Chunk& index = riff.children[3];
        EXPECT_EQ(index.size, 16u * frames);
        for (int i = 0; i < frames; ++i) {
            const Chunk& frame = movi.children[i];
            if (i == 0) {
                EXPECT_EQ(frame.offset, 4096u);
            }
            EXPECT_EQ(frame.size, frameSize);
            // Skips the 8-byte header of idx1 and then 16 bytes for each earlier entry.
            size_t entry = index.offset + 8 + 16 * i;
            EXPECT_EQ(bytes.substr(entry, 4), "00db");
            EXPECT_EQ(U32At(bytes, entry + 4), 0x10u);
            // The movi code is at 4084 + 8 = 4092, so the first frame's entry holds 4. In a 640 x
            // 480 movie the second one holds 4 + 8 + 921600 = 921612.
            EXPECT_EQ(U32At(bytes, entry + 8) + 4092, frame.offset) << "offsets count from the movi code";
            EXPECT_EQ(U32At(bytes, entry + 12), frameSize);
        }
    }

    TempDir dir;
    FILE* file = nullptr;
    AVIWriter writer;
};

struct MovieCase {
    const char* name;
    int width, height, frames;
};

// GoogleTest finds this function by its name and argument type and prints the case's name instead
// of its raw bytes.
void PrintTo(const MovieCase& c, std::ostream* out) { *out << c.name; }

class AviMovies : public AviMovie, public ::testing::WithParamInterface<MovieCase> {};

TEST_P(AviMovies, HaveTheChunksSizesAndIndexOfTheirFrames) {
    const MovieCase& c = GetParam();
    Start(c.width, c.height);
    AddFrames(c.width, c.height, c.frames);
    EXPECT_EQ(writer.FrameCount(), c.frames);
    ExpectValidMovie(Finish(), c.width, c.height, c.frames);
}

// 1366 and 1 pixel widths need row padding while 640 does not, and NoFrames leaves an empty movi
// list and an index of size 0.
INSTANTIATE_TEST_SUITE_P(Sizes, AviMovies,
                         ::testing::Values(MovieCase{"Vga3Frames", 640, 480, 3}, MovieCase{"Wide1366", 1366, 768, 2},
                                           MovieCase{"NoFrames", 640, 480, 0}, MovieCase{"OnePixel", 1, 1, 2}),
                         [](const ::testing::TestParamInfo<MovieCase>& info) { return std::string(info.param.name); });

TEST_F(AviMovie, OneVgaFrameHasTheKnownSizes) {
    Start(640, 480);
    AddFrames(640, 480, 1);
    std::string bytes = Finish();
    EXPECT_EQ(writer.FrameSize(), 921600);
    EXPECT_EQ(U32At(bytes, 4088), 4u + 8 + 921600);
    // The 4096 bytes before the first frame, one frame chunk, and an index of one 16-byte entry
    // make 925728 bytes.
    EXPECT_EQ(bytes.size(), 4096u + 8 + 921600 + 8 + 16);
}

TEST_F(AviMovie, FramesAreBlueGreenRedInReadBackOrderWithZeroPaddedRows) {
    const int width = 1366, height = 4;
    Start(width, height);
    AddFrames(width, height, 2);
    std::string bytes = Finish();
    const size_t rowBytes = 4100;
    for (int frame = 0; frame < 2; ++frame) {
        // Skips the 8-byte header of the frame's own chunk. The first frame's pixels start at 4104
        // and the second's at 4104 + 8 + 16400 = 20512.
        size_t data = 4096 + 8 + frame * (8 + rowBytes * height);
        for (int y = 0; y < height; ++y) {
            const size_t row = data + y * rowBytes;
            for (int x : {0, 1, 700, width - 1}) {
                for (int c = 0; c < 3; ++c) {
                    // Byte c comes from channel 2 - c, so the first byte written is the third one
                    // read, and the fourth channel is dropped. Row y of the file is row y of the
                    // input, without a flip.
                    EXPECT_EQ(static_cast<uint8_t>(bytes[row + 3 * x + c]), PatternByte(x, y, 2 - c, frame))
                        << "frame " << frame << " at " << x << ", " << y << " byte " << c;
                }
            }
            EXPECT_EQ(bytes.substr(row + 3 * width, 2), std::string(2, '\0')) << "row padding";
        }
    }
}

TEST_F(AviMovie, AFrameThatWouldPassTheSizeLimitEndsTheRecordingWithAValidFile) {
    const int width = 16, height = 8;                       // 384-byte frames
    // This comes to 4096 + 784 + 8 + 32 = 4920 bytes. A third frame would need 392 bytes for its
    // chunk and 16 more for its index entry, so the writer has to count the index in before it
    // accepts a frame.
    const long limit = 4096 + 2 * (8 + 384) + 8 + 2 * 16;  // exactly two frames and their index
    Start(width, height, limit);
    AddFrames(width, height, 5);
    EXPECT_EQ(writer.FrameCount(), 2);
    std::string bytes = Finish();
    EXPECT_EQ(static_cast<long>(bytes.size()), limit);
    ExpectValidMovie(bytes, width, height, 2);
}

TEST_F(AviMovie, AFrameOfAnotherSizeEndsTheRecording) {
    Start(32, 16);
    AddFrames(32, 16, 1);
    std::vector<uint8_t> larger = Frame(64, 32, 0);
    writer.AddFrame(larger.data(), 64, 32);
    // These frames have the right size again and must still be refused, so the count stays at 1.
    AddFrames(32, 16, 2);
    EXPECT_EQ(writer.FrameCount(), 1);
    ExpectValidMovie(Finish(), 32, 16, 1);
}

// A seekable stream on a disk that holds only capacity bytes: writes beyond it fail with
// ENOSPC, as the write-back of stdio's buffer does on a full disk.
class FullDisk {
public:
    // The stream keeps a pointer to this object, so the object must stay where it is and outlive
    // the stream. The class does not close the stream; its user does.
    explicit FullDisk(size_t capacity) : capacity(capacity) {
        cookie_io_functions_t functions = {nullptr, Write, Seek, nullptr};
        file = fopencookie(this, "wb", functions);
    }
    FILE* file;

private:
    static ssize_t Write(void* cookie, const char* buffer, size_t size) {
        auto* disk = static_cast<FullDisk*>(cookie);
        // A position beyond the capacity counts as no room instead of wrapping to a huge number.
        // While some room is left, the write is cut short: with a capacity of 100, a 4096-byte
        // write at 0 stores 100 bytes.
        const size_t room = disk->position < disk->capacity ? disk->capacity - disk->position : 0;
        const size_t written = std::min(size, room);
        if (written == 0) {
            errno = ENOSPC;
            return -1;
        }
        // Grows the data only when the write ends beyond it, so writing again at an earlier
        // position keeps what follows.
        if (disk->bytes.size() < disk->position + written) disk->bytes.resize(disk->position + written);
        memcpy(&disk->bytes[disk->position], buffer, written);
        disk->position += written;
        return static_cast<ssize_t>(written);
    }
    static int Seek(void* cookie, off64_t* offset, int whence) {
        auto* disk = static_cast<FullDisk*>(cookie);
        const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off64_t>(disk->position)
                                                                         : static_cast<off64_t>(disk->bytes.size());
        if (base + *offset < 0) return -1;
        // Seeking beyond the data or the capacity is allowed, and only a later write there fails.
        // The new position also has to go back through offset, as fopencookie expects.
        disk->position = static_cast<size_t>(base + *offset);
        *offset = static_cast<off64_t>(disk->position);
        return 0;
    }

    size_t capacity;
    size_t position = 0;
    std::string bytes;
};

// True when a console line printed after the line marker contains text.
bool ConsoleHasSince(const std::string& marker, const std::string& text) {
    for (int back = 1; back < Console::LineCount && Console::GetLine(back) != marker; ++back)
        if (std::string(Console::GetLine(back)).find(text) != std::string::npos) return true;
    return false;
}

TEST(AviFullDisk, AWriteThatFailsInTheStreamsBufferIsReported) {
    // The headers end at 220 and the filler at 4084. The frames end at 4488, 4880 and 5272, and
    // the index entries start at 5280, which places each capacity below in the part its name
    // gives.
    const int width = 16, height = 8;  // 392-byte frame chunks; three frames and the index make 5328 bytes
    const struct {
        const char* where;
        size_t capacity;
        int frames;  // counted before the disk ran full
    } cases[] = {
        {"in the headers", 100, 0},
        {"in the filler", 3000, 0},
        {"in the third frame", 5000, 2},
        {"in the index", 5300, 3},
        {"in the last index entry", 5320, 3},
    };
    for (const auto& c : cases) {
        const std::string marker = std::string("disk full ") + c.where;
        Console::Print(marker.c_str());
        FullDisk disk(c.capacity);
        ASSERT_NE(disk.file, nullptr);
        AVIWriter writer;
        // The default size limit is far above 5328 bytes, so only the full disk can end this
        // recording.
        writer.Open(disk.file, width, height, 33333);
        for (int i = 0; i < 3; ++i) writer.AddFrame(Frame(width, height, i).data(), width, height);
        writer.Close();
        fclose(disk.file);
        // A 392-byte frame could sit unnoticed in the stream's buffer. A count of 2 for the
        // third-frame case therefore needs the failure to be seen before that frame is counted. In
        // the two index cases all three frames count, and the failure comes up only in Close.
        EXPECT_EQ(writer.FrameCount(), c.frames) << c.where;
        EXPECT_TRUE(ConsoleHasSince(marker, "Writing the movie file failed")) << c.where << ": " << Console::GetLine(1);
    }
}

}  // namespace
