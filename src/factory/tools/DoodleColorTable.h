// The brush palette: the 24 opaque colours of the doodle tool, which the word tool shares. The
// colour number the art names use ("FacDoodle/fa_tyjm_rs%d") is an entry's place, from 1.
#pragma once

#include <QList>

#include <array>

#include "factory/tools/FacColorDO.h"

struct DoodleColorEntry {
    int red;
    int green;
    int blue;
};

inline constexpr std::array<DoodleColorEntry, 24> DOODLECOLOR = {{
    {222, 128, 128}, {255, 0, 0},   {132, 20, 20}, {20, 210, 210},  {94, 194, 194},  {18, 95, 95},
    {219, 165, 110}, {255, 153, 0}, {128, 65, 10}, {185, 155, 255}, {97, 100, 206},  {30, 30, 216},
    {255, 250, 167}, {255, 255, 0}, {218, 175, 0}, {236, 135, 233}, {102, 0, 204},   {109, 19, 109},
    {122, 210, 122}, {35, 213, 35}, {32, 122, 32}, {255, 255, 255}, {144, 144, 144}, {0, 0, 0},
}};

// The palette in order as colour records with alpha 1.
QList<FacColorDO> doodleColorArray();
