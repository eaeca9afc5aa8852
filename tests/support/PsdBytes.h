#pragma once
// Builds the bytes of PSD files field by field for the tests of the game's and the GUI's PSD
// readers.

#include <cstdint>
#include <string>

namespace TestPsd {

// Bytes appended big-endian, as PSD files hold their numbers.
class Bytes {
public:
    Bytes& U8(unsigned value) { text.push_back(static_cast<char>(value & 0xff)); return *this; }
    Bytes& U16(unsigned value) { return U8(value >> 8).U8(value); }
    Bytes& U32(uint32_t value) { return U16(value >> 16).U16(value & 0xffff); }
    Bytes& Text(const std::string& value) { text += value; return *this; }
    Bytes& Append(const Bytes& other) { text += other.text; return *this; }
    Bytes& Repeat(unsigned value, size_t count) { text.append(count, static_cast<char>(value)); return *this; }
    size_t Size() const { return text.size(); }
    const std::string& Str() const { return text; }

private:
    std::string text;
};

// The header's fields; the defaults make a 2 x 2 8-bit RGB image.
struct HeaderFields {
    std::string signature = "8BPS";
    unsigned version = 1;
    unsigned channels = 3;
    uint32_t rows = 2;
    uint32_t columns = 2;
    unsigned depth = 8;
    unsigned mode = 3;
};

inline Bytes Header(const HeaderFields& h) {
    Bytes b;
    b.Text(h.signature).U16(h.version).U32(0).U16(0).U16(h.channels).U32(h.rows).U32(h.columns);
    return b.U16(h.depth).U16(h.mode);
}

// A file with empty colour mode data and layer sections around the given resources, then the
// compression field and data.
inline Bytes File(const HeaderFields& h, const Bytes& resources, unsigned compression, const Bytes& data) {
    Bytes b = Header(h);
    b.U32(0).U32(static_cast<uint32_t>(resources.Size())).Append(resources).U32(0).U16(compression);
    return b.Append(data);
}

}  // namespace TestPsd
