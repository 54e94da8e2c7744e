#pragma once

#include "DynamicColor.h"

#include <Family.h>

namespace kestrana {

// Every family keeps one colour in every chart; the years chart adds two more series colours.
namespace ChartPalette {
inline constexpr DynamicColor ultraWide = dynamicColor(0x2A78D6, 0x3987E5);
inline constexpr DynamicColor wide = dynamicColor(0xEB6834, 0xD95926);
inline constexpr DynamicColor normal = dynamicColor(0x1BAF7A, 0x199E70);
inline constexpr DynamicColor tele = dynamicColor(0xEDA100, 0xC98500);
inline constexpr DynamicColor superTele = dynamicColor(0xE87BA4, 0xD55181);
inline constexpr DynamicColor selfie = dynamicColor(0x008300, 0x008300);
// Also the folded "Other" series of the years chart.
inline constexpr DynamicColor unknown = dynamicColor(0x8E8E93, 0x98989D);
inline constexpr DynamicColor indigo = dynamicColor(0x4A3AA7, 0x9085E9);
inline constexpr DynamicColor red = dynamicColor(0xE34948, 0xE66767);
} // namespace ChartPalette

DynamicColor color(tarnvik::Family family);

} // namespace kestrana
