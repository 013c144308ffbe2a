// The tone-curve tables of the curve effects: for each of the sets 1, 6, 7, 8, 9 and 10 a red,
// a green and a blue table of 256 entries in 0..255, indexed by the incoming channel value.
//
// Each table is a smooth monotone curve (piecewise cubic, no overshoot) through nine designed
// sample points at inputs 0, 32, 64, ..., 224, 255, computed when the program is compiled.
#pragma once

#include <array>
#include <cstdint>

using ToneCurve = std::array<std::int32_t, 256>;

extern const ToneCurve rCurve_1, gCurve_1, bCurve_1;     // "Lomo"
extern const ToneCurve rCurve_6, gCurve_6, bCurve_6;     // "Old Photo"
extern const ToneCurve rCurve_7, gCurve_7, bCurve_7;     // "Magic Hour"
extern const ToneCurve rCurve_8, gCurve_8, bCurve_8;     // "Cross Process"
extern const ToneCurve rCurve_9, gCurve_9, bCurve_9;     // "Vibrant"
extern const ToneCurve rCurve_10, gCurve_10, bCurve_10;  // "Groovy Lo-Fi"
