/*
 * Turns a flat PSD file into 32-bit pixels. load opens the file, ReadHeader checks the fixed
 * fields and skips the variable sections, and ReadPixels then merges the planes one after another
 * into the new bitmap. Each step reads on from where the one before left the file position, so
 * their order matters. The size is checked before the bitmap is allocated, and the caller owns the
 * result.
 */
#include "gamegui/GG_PSDRead.h"

#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "formats/ByteOrder.h"
#include "formats/PsdFormat.h"

namespace GG_PSDRead {
namespace {

const uint32_t Signature = 0x38425053;  // "8BPS"
const uint16_t ModeRGB = 3;
const uint16_t MaxChannels = 16;
const uint16_t Raw = 0;
const uint16_t PackBits = 1;
// A byte of PackBits data yields at most 64 bytes of a plane; a file claiming more pixels than
// its size could describe is refused before anything is allocated.
const uint64_t MaxPixelsPerFileByte = 64;

struct Header {
    int channels;
    int width;
    int height;
    int compression;
};

// A failed fstat gives 0, which leaves ValidSize with a limit of 64 pixels.
uint64_t FileSize(FILE* file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || info.st_size < 0) return 0;
    return static_cast<uint64_t>(info.st_size);
}

void SkipSection(FILE* file) {
    uint32_t length = Utility::ReadU32BE(file);
    if (!Utility::ReadPastEnd(file)) fseek(file, static_cast<long>(length), SEEK_CUR);
}

bool ValidSize(uint32_t width, uint32_t height, uint64_t fileSize) {
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(MaxSide) || height > static_cast<uint32_t>(MaxSide)) {
        return false;
    }
    uint64_t pixels = static_cast<uint64_t>(width) * height;
    // For a file of 100 bytes the limit is 101 * 64 = 6464 pixels, so 80 x 80 (6400) passes and 81
    // x 80 (6480) does not.
    return pixels <= PSD::MaxPixels && pixels <= (fileSize + 1) * MaxPixelsPerFileByte;
}

bool ReadHeader(FILE* file, Header* header) {
    if (Utility::ReadU32BE(file) != Signature || Utility::ReadU16BE(file) != 1) return false;
    // These two reads step over the six reserved bytes after the version. Further on, height comes
    // before width in the file.
    Utility::ReadU32BE(file);
    Utility::ReadU16BE(file);
    uint16_t channels = Utility::ReadU16BE(file);
    uint32_t height = Utility::ReadU32BE(file);
    uint32_t width = Utility::ReadU32BE(file);
    uint16_t depth = Utility::ReadU16BE(file);
    uint16_t mode = Utility::ReadU16BE(file);
    if (Utility::ReadPastEnd(file) || channels > MaxChannels || depth != 8 || mode != ModeRGB) return false;
    SkipSection(file);  // colour mode data
    SkipSection(file);  // image resources
    SkipSection(file);  // layers and masks
    uint16_t compression = Utility::ReadU16BE(file);
    if (Utility::ReadPastEnd(file) || (compression != Raw && compression != PackBits)) return false;
    if (!ValidSize(width, height, FileSize(file))) return false;
    header->channels = channels;
    header->width = static_cast<int>(width);
    header->height = static_cast<int>(height);
    header->compression = compression;
    return true;
}

// A plane's bytes until it is full or the file ends; the bytes produced.
size_t ReadPlane(FILE* file, int compression, std::vector<uint8_t>& plane) {
    if (compression == PackBits) return PSD::DecodePackBits(file, plane.data(), plane.size());
    return fread(plane.data(), 1, plane.size(), file);
}

void ReadPixels(FILE* file, const Header& header, bitmap32* image) {
    size_t count = static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
    // The table has two bytes per row of each channel, also of channels past the fourth: 100 rows
    // of 3 channels take 600 bytes.
    if (header.compression == PackBits) {
        // The per-row byte counts; each plane is decoded as one stream of runs instead.
        fseek(file, static_cast<long>(header.height) * header.channels * 2, SEEK_CUR);
    }
    std::vector<uint8_t> plane(count);
    for (int k = 0; k < 4; ++k) {
        int shift = 24 - 8 * k;
        // A plane the file lacks gets a constant: 0 for a colour, 255 for alpha, so a
        // three-channel image is opaque.
        if (k >= header.channels) {
            uint32_t fill = k == 3 ? 0xffu : 0u;
            for (size_t i = 0; i < count; ++i) image->pixels[i] |= fill;
            continue;
        }
        size_t produced = ReadPlane(file, header.compression, plane);
        // Only the bytes produced are merged, since after a short read the rest of the buffer can
        // still hold the plane before.
        for (size_t i = 0; i < produced; ++i) image->pixels[i] |= static_cast<uint32_t>(plane[i]) << shift;
    }
}

}  // namespace

// The trailing () zeroes the pixels, which ReadPixels needs because it only ORs bytes into them.
bitmap32::bitmap32(int width, int height)
    : width(width), height(height), pixels(new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]()) {}

bitmap32::~bitmap32() { delete[] pixels; }

bitmap32* load(const char* path) {
    Utility::FilePtr file(fopen(path, "rb"));
    if (!file) return nullptr;
    Header header;
    if (!ReadHeader(file.get(), &header)) return nullptr;
    std::unique_ptr<bitmap32> image(new bitmap32(header.width, header.height));
    ReadPixels(file.get(), header, image.get());
    return image.release();
}

}  // namespace GG_PSDRead
