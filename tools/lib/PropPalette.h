#pragma once
// The colours the props share (0xRRGGBB), so the painted trees, the mesh trees and their textures
// agree.

#include <cstdint>

namespace PropPalette {

constexpr uint32_t FirDark = 0x0f2219;
constexpr uint32_t FirMid = 0x21432f;
constexpr uint32_t FirLight = 0x3f6a44;
constexpr uint32_t FirTip = 0x6a8c55;
constexpr uint32_t PineDark = 0x182b1f;
constexpr uint32_t PineMid = 0x30523a;
constexpr uint32_t PineLight = 0x5e8050;
constexpr uint32_t SnowLit = 0xf4f8ff;
constexpr uint32_t SnowShade = 0x9fb2cf;
constexpr uint32_t BarkDark = 0x2e241e;
constexpr uint32_t BarkGrey = 0x6b5e55;
constexpr uint32_t BarkOrange = 0xb8673d;
constexpr uint32_t BarkOrangeDark = 0x6e3a24;

}  // namespace PropPalette
