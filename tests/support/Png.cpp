/*
 * Wraps rows of RGB bytes into a PNG held in a string: each row gets a filter byte, the rows go
 * into a zlib stream of stored blocks, and that stream becomes the IDAT chunk.
 */
#include "support/Png.h"

#include <algorithm>
#include <cstdint>

namespace TestEnvironment {

std::string Png(int width, int height, const std::vector<uint8_t>& rgb) {
    auto u32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift & 0xff));
    };
    auto chunk = [&](std::string& png, const char* type, const std::string& data) {
        u32(png, static_cast<uint32_t>(data.size()));
        const std::string body = type + data;
        // The CRC-32 covers the type and the data but not the length written before them.
        uint32_t crc = 0xffffffffu;
        for (unsigned char byte : body) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
        }
        png += body;
        u32(png, ~crc);
    };
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        raw.append(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * width * 3]), static_cast<size_t>(width) * 3);
    }
    std::string zlib = "\x78\x01";
    // The zlib stream ends with the Adler-32 sum of the raw bytes, filter bytes included.
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block gives its length in 16 bits, low byte first and then complemented: 70000 raw
    // bytes make blocks of 65535 and 4465, the second marked final.
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        zlib.push_back(at + n == raw.size() ? 1 : 0);
        zlib.push_back(static_cast<char>(n & 0xff));
        zlib.push_back(static_cast<char>(n >> 8));
        zlib.push_back(static_cast<char>(~n & 0xff));
        zlib.push_back(static_cast<char>(~n >> 8 & 0xff));
        zlib.append(raw, at, n);
    }
    u32(zlib, b << 16 | a);
    std::string header;
    u32(header, static_cast<uint32_t>(width));
    u32(header, static_cast<uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace TestEnvironment
