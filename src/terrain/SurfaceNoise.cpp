#include "terrain/SurfaceNoise.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Surface {
namespace {

constexpr int Octaves = 6;
constexpr int OctaveWeights[Octaves] = {10, 15, 15, 17, 18, 15};
constexpr int FirstOctaveShift = 2;
constexpr int SecondRowSet = 10;  // the low byte's rows lie this far below the high byte's
constexpr int TableMask = NoiseTableSize - 1;

int8_t table[NoiseTableSize][NoiseTableSize];
bool tableFilled = false;

int T(int row, int column) { return table[row & TableMask][column & TableMask]; }

// The table's bilinear value at (X, Z) in 1/256ths of a cell, rows from firstRow.
int64_t Bilinear(int firstRow, int column, int fx, int fz) {
    const int64_t upper = T(firstRow, column) * (256 - fx) + T(firstRow, column + 1) * fx;
    const int64_t lower = T(firstRow + 1, column) * (256 - fx) + T(firstRow + 1, column + 1) * fx;
    return upper * (256 - fz) + lower * fz;
}

// One octave where a table cell spans 2^s texels (s > 0): each byte gains the bilinear value of
// its row set, about w * T / 32, with no carry between the bytes. Each cell's edges are stepped
// down its rows and each row across its texels by additions.
void AddInterpolatedOctave(uint16_t tile[TileTexels], int x, int z, int s, int w) {
    const int span = 1 << s, mask = span - 1;
    const int scale = w * 65536;  // 16.16 values
    for (int i = 0; i < TileSide; ++i) {
        const int Z = z + i, r = (Z >> s) & TableMask, fz = Z & mask;
        for (int j = 0; j < TileSide;) {
            const int X = x + j, c = (X >> s) & TableMask, fx = X & mask;
            int v[2], step[2];
            for (int set = 0; set < 2; ++set) {
                const int row = r + set * SecondRowSet;
                const int a00 = scale * T(row, c), a01 = scale * T(row, c + 1);
                const int a10 = scale * T(row + 1, c), a11 = scale * T(row + 1, c + 1);
                const int left = a00 + fz * ((a10 - a00) >> s), right = a01 + fz * ((a11 - a01) >> s);
                step[set] = (right - left) >> s;
                v[set] = left + fx * step[set];
            }
            const int end = std::min(TileSide, j + span - fx);
            for (uint16_t* texel = tile + i * TileSide + j; j < end; ++j, ++texel) {
                const int high = ((*texel >> 8) + (v[0] >> 21)) & 255, low = (*texel + (v[1] >> 21)) & 255;
                *texel = static_cast<uint16_t>(high << 8 | low);
                v[0] += step[0];
                v[1] += step[1];
            }
        }
    }
}

// One octave where a table cell is no larger than a texel (s <= 0): every 2^-s-th entry of one
// row set, about w * T / 32, added to the whole word.
void AddSampledOctave(uint16_t tile[TileTexels], int x, int z, int s, int w) {
    const int step = 1 << -s;
    for (int i = 0; i < TileSide; ++i) {
        const int row = z + i * step;
        for (int j = 0; j < TileSide; ++j) {
            uint16_t& texel = tile[i * TileSide + j];
            texel = static_cast<uint16_t>(texel + ((w * T(row, x + j * step)) >> 5));
        }
    }
}

}  // namespace

void FillNoiseTable() {
    if (tableFilled) return;
    for (auto& row : table) {
        for (int8_t& entry : row) entry = static_cast<int8_t>(static_cast<uint8_t>((rand() >> 4) - 128));
    }
    tableFilled = true;
}

int FractalNoise(int x, int z) {
    FillNoiseTable();
    uint32_t sum = 0;
    for (int k = 0; k < Octaves; ++k) {
        const int s = FirstOctaveShift + k, w = OctaveWeights[k];
        const int64_t X = (int64_t{x} * 256) >> s, Z = (int64_t{z} * 256) >> s;
        const int c = static_cast<int>((X >> 8) & TableMask), fx = static_cast<int>(X & 255);
        const int r = static_cast<int>((Z >> 8) & TableMask), fz = static_cast<int>(Z & 255);
        const uint32_t a = static_cast<uint32_t>((Bilinear(r, c, fx, fz) * w) >> 13);
        const uint32_t b = static_cast<uint32_t>((Bilinear(r + SecondRowSet, c, fx, fz) * w) >> 13);
        sum += ((a << 8) | (b & 255)) & 0xFFFF;
    }
    return static_cast<int>(sum);
}

void BuildNoiseTile(uint16_t tile[TileTexels], int x, int z, int scale) {
    FillNoiseTable();
    std::fill(tile, tile + TileTexels, uint16_t{0});
    const int d = scale - 6;  // a node texel spans 2^d fine units
    const int originX = d >= 0 ? x >> d : x * (1 << -d), originZ = d >= 0 ? z >> d : z * (1 << -d);
    for (int k = 0; k < Octaves; ++k) {
        const int s = FirstOctaveShift + k - d;
        if (s < -1) continue;
        if (s > 0) AddInterpolatedOctave(tile, originX, originZ, s, OctaveWeights[k]);
        else AddSampledOctave(tile, originX, originZ, s, OctaveWeights[k]);
    }
}

void SetNoiseTable(const int8_t entries[NoiseTableSize * NoiseTableSize]) {
    memcpy(table, entries, sizeof table);
    tableFilled = true;
}

}  // namespace Surface
