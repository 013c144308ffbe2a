// The beauty brushes' palettes (red, green, blue 0 to 255). The whitening table is stored in
// another order than its swatches show it: ColorIndex holds the table entry of each swatch, so
// its first swatch is lavender (230, 230, 250). Hair dye and lip gloss show their tables in
// stored order.
#pragma once

#include <QList>

#include <array>

#include "factory/tools/DoodleColorTable.h"
#include "factory/tools/FacColorDO.h"

inline constexpr std::array<DoodleColorEntry, 12> WHITENCOLOR = {{
    {118, 100, 82},
    {161, 127, 113},
    {192, 174, 161},
    {181, 169, 183},
    {192, 192, 192},
    {230, 230, 250},
    {160, 82, 45},
    {205, 92, 92},
    {205, 133, 63},
    {250, 128, 114},
    {255, 182, 193},
    {218, 112, 214},
}};
inline constexpr std::array<int, 12> ColorIndex = {5, 4, 3, 2, 1, 0, 6, 7, 8, 9, 10, 11};

inline constexpr std::array<DoodleColorEntry, 15> HAIRDYECOLOR = {{
    {254, 241, 2},
    {237, 183, 37},
    {246, 97, 7},
    {251, 6, 5},
    {151, 20, 72},
    {239, 6, 72},
    {250, 5, 126},
    {182, 95, 173},
    {69, 3, 109},
    {178, 16, 14},
    {2, 91, 63},
    {3, 3, 101},
    {40, 40, 248},
    {3, 155, 166},
    {2, 2, 2},
}};

inline constexpr std::array<DoodleColorEntry, 11> LIPGLOSSCOLOR = {{
    {121, 9, 45},
    {222, 173, 169},
    {149, 20, 147},
    {220, 87, 154},
    {106, 72, 149},
    {230, 189, 145},
    {236, 21, 91},
    {111, 64, 70},
    {247, 4, 50},
    {88, 3, 34},
    {75, 148, 111},
}};

// The palettes in swatch order, every colour with the tool's alpha.
QList<FacColorDO> whiteningColorArray(float alpha);
QList<FacColorDO> hairDyeColorArray(float alpha);
QList<FacColorDO> lipGlossColorArray(float alpha);
