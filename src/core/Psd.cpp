#include "core/Psd.h"

#include "core/Bitmap.h"
#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/SafeFile.h"
#include "core/Utility.h"
#include "formats/Assert.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const uint32_t FileSignature = 0x38425053;      // "8BPS"
const uint32_t ResourceSignature = 0x3842494d;  // "8BIM"
const uint16_t ResolutionResource = 1005;
const int ResolutionDataSize = 16;
const uint16_t ModeRGB = 3;
const uint16_t MaxChannels = 16;
const uint32_t MaxSide = 30000;  // the format's own limit
// Not even PackBits gets more than 64 bytes of a channel out of one file byte: a file claiming
// more pixels than that is refused before anything is allocated.
const uint64_t MaxPixelsPerFileByte = 64;
// 16.16 pixels per inch to pixels per metre: / 65536 * 39.4.
const float FixedPpiToPpm = 0.0006011963f;
const uint16_t ResolutionUnitPerInch = 1;
const uint16_t SizeUnitInches = 1;

enum Compression : uint16_t { Raw = 0, PackBits = 1 };

long FileSize(FILE* file) {
    long here = ftell(file);
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    fseek(file, here, SEEK_SET);
    return size;
}

long Remaining(FILE* file, long fileSize) { return fileSize - ftell(file); }

// Skips count bytes; false (and the position left alone) when fewer remain in the file.
bool Skip(FILE* file, uint64_t count, long fileSize) {
    if (count > static_cast<uint64_t>(Remaining(file, fileSize))) return false;
    return fseek(file, static_cast<long>(count), SEEK_CUR) == 0;
}

// Skips a length-prefixed section; false when it is cut short by the end of the file.
bool SkipSection(FILE* file, long fileSize) {
    uint32_t length = Utility::ReadU32BE(file);
    return !Utility::ReadPastEnd(file) && Skip(file, length, fileSize);
}

uint32_t LargestPowerOfTwoNotAbove(uint32_t value) {
    uint32_t power = 1;
    while (power <= value / 2) power *= 2;
    return power;
}

struct Header {
    uint16_t channels;
    uint32_t rows;
    uint32_t columns;
};

bool ReadHeader(FILE* file, long fileSize, Header* header) {
    if (Utility::ReadU32BE(file) != FileSignature) return false;
    if (Utility::ReadU16BE(file) != 1) return false;
    Utility::ReadU32BE(file);
    Utility::ReadU16BE(file);
    header->channels = Utility::ReadU16BE(file);
    header->rows = Utility::ReadU32BE(file);
    header->columns = Utility::ReadU32BE(file);
    uint16_t depth = Utility::ReadU16BE(file);
    uint16_t mode = Utility::ReadU16BE(file);
    if (Utility::ReadPastEnd(file)) return false;
    if (header->channels > MaxChannels || depth != 8 || mode != ModeRGB) return false;
    if (header->rows == 0 || header->columns == 0) return false;
    if (header->rows > MaxSide || header->columns > MaxSide) return false;
    uint64_t pixels = static_cast<uint64_t>(header->rows) * header->columns;
    return pixels <= PSD::MaxPixels && pixels <= static_cast<uint64_t>(fileSize) * MaxPixelsPerFileByte;
}

// ORs one channel's bytes into the pixels at shift; bytes past the end of the file read as 0xFF.
void ReadRawChannel(FILE* file, uint32_t* pixels, size_t count, int shift) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = static_cast<uint8_t>(getc(file));
        pixels[i] |= static_cast<uint32_t>(byte) << shift;
    }
}

void ReadPackBitsChannel(FILE* file, uint32_t* pixels, std::vector<uint8_t>& plane, int shift) {
    size_t produced = PSD::DecodePackBits(file, plane.data(), plane.size());
    for (size_t i = 0; i < produced; ++i) pixels[i] |= static_cast<uint32_t>(plane[i]) << shift;
}

void ReadImageData(FILE* file, const Header& header, Compression compression, long fileSize,
                   bitmap32* image) {
    size_t count = static_cast<size_t>(header.rows) * header.columns;
    std::vector<uint8_t> plane;
    if (compression == PackBits) {
        // The per-row byte counts; the runs are decoded as one stream per channel instead.
        uint64_t table = static_cast<uint64_t>(header.channels) * header.rows * 2;
        if (!Skip(file, table, fileSize)) fseek(file, 0, SEEK_END);
        plane.resize(count);
    }
    for (int k = 0; k < 4; ++k) {
        int shift = 24 - 8 * k;
        if (k >= header.channels) {
            // A missing colour channel stays 0; a missing alpha channel is opaque.
            if (k == 3) {
                for (size_t i = 0; i < count; ++i) image->pixels[i] |= 0xffu;
            }
        } else if (compression == Raw) {
            ReadRawChannel(file, image->pixels, count, shift);
        } else {
            ReadPackBitsChannel(file, image->pixels, plane, shift);
        }
    }
}

// Reads the resolution resource's 16 bytes: each 16.16 resolution followed by two unit fields.
void ReadResolution(FILE* file, float* horizontal, float* vertical) {
    uint32_t h = Utility::ReadU32BE(file);
    Utility::ReadU32BE(file);
    uint32_t v = Utility::ReadU32BE(file);
    Utility::ReadU32BE(file);
    // A zero resolution would divide the size by zero: it counts as no resolution.
    if (h != 0) *horizontal = static_cast<float>(h) * FixedPpiToPpm;
    if (v != 0) *vertical = static_cast<float>(v) * FixedPpiToPpm;
}

// Reads the block at the file's position, which lies before end; returns where the next begins.
long ReadResourceBlock(FILE* file, long end, float* horizontal, float* vertical) {
    const long minimumBlock = 4 + 2 + 2 + 4;  // signature, id, empty name with its pad, data size
    const char* const pastTheEnd = "PSDRead: image resource block runs past the end of the resources.";
    if (end - ftell(file) < minimumBlock) throw Error("%s", pastTheEnd);
    if (Utility::ReadU32BE(file) != ResourceSignature) {
        throw Error("PSDRead: image resource block has unknown signature.");
    }
    uint16_t id = Utility::ReadU16BE(file);
    int nameLength = fgetc(file) & 0xff;
    fseek(file, nameLength + (nameLength % 2 == 0 ? 1 : 0), SEEK_CUR);  // the name, padded to even
    uint32_t size = Utility::ReadU32BE(file);
    long dataStart = ftell(file);
    if (Utility::ReadPastEnd(file) || dataStart > end || size > static_cast<uint64_t>(end - dataStart)) {
        throw Error("%s", pastTheEnd);
    }
    if (id == ResolutionResource && size >= ResolutionDataSize) ReadResolution(file, horizontal, vertical);
    // The data is padded to even; a last pad byte left out of the section's length is forgiven.
    long next = dataStart + static_cast<long>(size) + static_cast<long>(size % 2);
    return next < end ? next : end;
}

// The sizes in centimetres from the resolution in pixels per metre. Without a usable resolution
// they stay as they were: one pixel per metre would make an image hundreds of units wide.
void SetSizes(const char* name, const Header& header, float horizontal, float vertical, float* widthSize,
              float* heightSize) {
    if (widthSize == nullptr && heightSize == nullptr) return;
    if (!(horizontal > 0.0f && vertical > 0.0f)) {
        Console::Printf("LoadPSD(): '%s' has no usable resolution; its size stays\n", name);
        return;
    }
    if (widthSize != nullptr) *widthSize = static_cast<float>(header.columns) / horizontal * 100.0f;
    if (heightSize != nullptr) *heightSize = static_cast<float>(LargestPowerOfTwoNotAbove(header.rows)) / vertical * 100.0f;
}

// --- Writing -----------------------------------------------------------------

bool WriteResolutionResource(FILE* file, uint32_t fixedPpi) {
    const uint32_t blockSize = 4 + 2 + 2 + 4 + ResolutionDataSize;
    bool ok = Utility::WriteU32BE(file, blockSize) == 4;
    ok = Utility::WriteU32BE(file, ResourceSignature) == 4 && ok;
    ok = Utility::WriteU16BE(file, ResolutionResource) == 2 && ok;
    ok = Utility::WriteU16BE(file, 0) == 2 && ok;  // empty name, padded to even
    ok = Utility::WriteU32BE(file, ResolutionDataSize) == 4 && ok;
    for (int axis = 0; axis < 2; ++axis) {
        ok = Utility::WriteU32BE(file, fixedPpi) == 4 && ok;
        ok = Utility::WriteU16BE(file, ResolutionUnitPerInch) == 2 && ok;
        ok = Utility::WriteU16BE(file, SizeUnitInches) == 2 && ok;
    }
    return ok;
}

// Everything before the image data of a raw file; fixedPpi 0 writes no resources.
bool WriteHeader(FILE* file, int width, int height, int channels, uint32_t fixedPpi) {
    bool ok = Utility::WriteU32BE(file, FileSignature) == 4;
    ok = Utility::WriteU16BE(file, 1) == 2 && ok;
    ok = Utility::WriteU32BE(file, 0) == 4 && ok;
    ok = Utility::WriteU16BE(file, 0) == 2 && ok;
    ok = Utility::WriteU16BE(file, static_cast<uint16_t>(channels)) == 2 && ok;
    ok = Utility::WriteU32BE(file, static_cast<uint32_t>(height)) == 4 && ok;
    ok = Utility::WriteU32BE(file, static_cast<uint32_t>(width)) == 4 && ok;
    ok = Utility::WriteU16BE(file, 8) == 2 && ok;
    ok = Utility::WriteU16BE(file, ModeRGB) == 2 && ok;
    ok = Utility::WriteU32BE(file, 0) == 4 && ok;  // colour mode data
    if (fixedPpi != 0) ok = WriteResolutionResource(file, fixedPpi) && ok;
    else ok = Utility::WriteU32BE(file, 0) == 4 && ok;
    ok = Utility::WriteU32BE(file, 0) == 4 && ok;  // layer and mask information
    ok = Utility::WriteU16BE(file, Raw) == 2 && ok;
    return ok;
}

// Writes a raw file whose byte of channel c at (row, column), rows from the top, is
// byteAt(c, row, column).
template <typename ByteAt>
bool WriteRawFile(const char* name, int width, int height, bool alpha, uint32_t fixedPpi,
                  ByteAt byteAt) {
    KESTRUNE_ASSERT(width > 0 && height > 0, "a PSD file needs a positive size");
    SafeFile::Writer out(name);
    FILE* file = out.File();
    if (file == nullptr) return false;
    int channels = alpha ? 4 : 3;
    bool ok = WriteHeader(file, width, height, channels, fixedPpi);
    for (int c = 0; c < channels && ok; ++c) {
        for (int row = 0; row < height && ok; ++row) {
            for (int column = 0; column < width; ++column) {
                ok = putc(byteAt(c, row, column), file) != EOF && ok;
            }
        }
    }
    return ok && out.Commit();
}

}  // namespace

void PSDRead(float* horizontal, float* vertical, FILE* file, uint32_t length) {
    long end = ftell(file) + static_cast<long>(length);
    for (long here = ftell(file); here < end; here = ftell(file)) {
        fseek(file, ReadResourceBlock(file, end, horizontal, vertical), SEEK_SET);
    }
}

bitmap32* LoadPSD(const char* name, float* widthSize, float* heightSize) {
    Utility::FilePtr file(Utility::OpenFile(name, "rb"));
    if (!file) return nullptr;
    FILE* in = file.get();
    long fileSize = FileSize(in);
    if (fileSize < 0) return nullptr;  // not a seekable file

    Header header;
    if (!ReadHeader(in, fileSize, &header)) return nullptr;
    if (!SkipSection(in, fileSize)) return nullptr;

    uint32_t resourcesLength = Utility::ReadU32BE(in);
    if (Utility::ReadPastEnd(in) || resourcesLength > static_cast<uint64_t>(Remaining(in, fileSize))) {
        return nullptr;
    }
    // Pixels per metre; 0 until the resolution resource gives a usable one.
    float horizontal = 0.0f;
    float vertical = 0.0f;
    if (resourcesLength > 0) {
        try {
            PSDRead(&horizontal, &vertical, in, resourcesLength);
        } catch (const Error& error) {
            throw Error("%s  filename: %s", error.Message(), name);
        }
    }

    if (!SkipSection(in, fileSize)) return nullptr;
    uint16_t compression = Utility::ReadU16BE(in);
    if (Utility::ReadPastEnd(in) || (compression != Raw && compression != PackBits)) return nullptr;

    auto image = std::make_unique<bitmap32>(static_cast<int>(header.columns), static_cast<int>(header.rows));
    memset(image->pixels, 0, sizeof(uint32_t) * header.columns * header.rows);
    ReadImageData(in, header, static_cast<Compression>(compression), fileSize, image.get());

    if (resourcesLength > 0) SetSizes(name, header, horizontal, vertical, widthSize, heightSize);
    return image.release();
}

bool WritePSD(const char* name, const uint8_t* pixels, int width, int height, bool alpha) {
    size_t rowBytes = static_cast<size_t>(width) * 4;
    return WriteRawFile(name, width, height, alpha, 0, [&](int c, int row, int column) {
        return pixels[static_cast<size_t>(height - 1 - row) * rowBytes + static_cast<size_t>(column) * 4 + c];
    });
}

namespace PSD {

bool WriteBitmap(const char* name, const bitmap32& image, bool alpha, float pixelsPerInch) {
    KESTRUNE_ASSERT(pixelsPerInch >= 0.0f && pixelsPerInch < 65536.0f, "give pixels per inch that fit 16.16 fixed point");
    uint32_t fixedPpi = static_cast<uint32_t>(lroundf(pixelsPerInch * 65536.0f));
    return WriteRawFile(name, image.width, image.height, alpha, fixedPpi, [&](int c, int row, int column) {
        uint32_t pixel = image.pixels[static_cast<size_t>(row) * image.width + column];
        return static_cast<int>((pixel >> (24 - 8 * c)) & 0xff);
    });
}

float PixelsPerInchFor(int pixels, float size) {
    KESTRUNE_ASSERT(pixels > 0 && size > 0.0f, "give a positive pixel count and size");
    return static_cast<float>(pixels) * 100.0f / (size * 65536.0f * FixedPpiToPpm);
}
}  // namespace PSD
