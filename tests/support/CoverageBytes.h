#pragma once
// Shared by the coverage tests of the terrain and of the generated mountain: sections written
// with the game's writer and read from memory, a small hill to light, and a lightmap cache kept in
// temporary streams that records whether the reader gave up on it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Utility.h"
#include "terrain/TerrainCoverage.h"
#include "tools/lib/Ground.h"
#include "tools/lib/MountainWriter.h"
#include "tools/lib/TerrainBuilder.h"

namespace CoverageBytes {

using Terrain::CoverageCells;

// A block of one surface type everywhere.
inline CoverageCells Uniform(uint32_t width, uint32_t height, uint32_t x, uint32_t z, uint32_t level, uint8_t type) {
    return {width, height, x, z, level, std::vector<uint8_t>(static_cast<size_t>(width) * height, type)};
}

inline std::string Section(const std::vector<CoverageCells>& blocks) {
    std::string bytes;
    EXPECT_TRUE(MountainWriter::WriteToString([&](FILE* file) { return Terrain::WriteCoverage(file, blocks); }, &bytes));
    return bytes;
}

// The cache to read holds readBytes (after the format byte the game has read); with none given
// there is no cache to read and a new one is written. The new cache's bytes are kept in memory.
class MemoryCache : public Terrain::CoverageCache {
public:
    MemoryCache() { StartWriter(); }
    explicit MemoryCache(const std::string& readBytes) : readBytes(readBytes) {
        reader = fmemopen(const_cast<char*>(this->readBytes.data()), this->readBytes.size(), "rb");
        if (this->readBytes.empty()) reader = tmpfile();  // fmemopen refuses an empty buffer
    }
    ~MemoryCache() {
        if (reader != nullptr) fclose(reader);
        if (writer != nullptr) fclose(writer);
    }
    MemoryCache(const MemoryCache&) = delete;
    MemoryCache& operator=(const MemoryCache&) = delete;

    FILE* Reader() const override { return reader; }
    FILE* Writer() const override { return writer; }
    FILE* RestartAsWriter() override {
        ++restarts;
        if (reader != nullptr) fclose(reader);
        reader = nullptr;
        StartWriter();
        return writer;
    }

    // What the writer got so far.
    std::string Written() const {
        if (writer == nullptr) return "";
        fflush(writer);
        const long end = ftell(writer);
        std::string bytes(static_cast<size_t>(end), '\0');
        rewind(writer);
        EXPECT_EQ(fread(&bytes[0], 1, bytes.size(), writer), bytes.size());
        fseek(writer, 0, SEEK_END);
        return bytes;
    }

    int restarts = 0;

private:
    void StartWriter() { writer = tmpfile(); }

    std::string readBytes;
    FILE* reader = nullptr;
    FILE* writer = nullptr;
};

// Ground at 0 with a round hill of 300 centred 200 units south of the origin, its nodes split
// down to level 2 around it.
inline void LoadHill() {
    auto height = [](float x, float z) { return 300.0f * expf(-(x * x + (z - 200) * (z - 200)) / 2500.0f); };
    auto tolerance = [](int x0, int z0, int size) {
        const bool nearHill = x0 < 400 && x0 + size > -400 && z0 < 600 && z0 + size > -200;
        return nearHill ? -1.0f : 0.5f;
    };
    TerrainBuilder::Build({height, tolerance, 2});
    std::string section;
    uint32_t code;
    ASSERT_TRUE(Ground::WriteSection(&section, &code));
    Ground::Adopt(section, "hill.qvt");
}

// LoadCoverage of the section's bytes (named "test.qvt") with the cache, or none.
inline void Load(const std::string& section, Terrain::CoverageCache* cache = nullptr) {
    Utility::FilePtr file(fmemopen(const_cast<char*>(section.data()), section.size(), "rb"));
    ASSERT_NE(file, nullptr);
    Terrain::LoadCoverage(file.get(), "test.qvt", cache);
}

}  // namespace CoverageBytes
