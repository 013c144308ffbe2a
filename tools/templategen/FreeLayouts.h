// The free collage layouts of the package: framed prints lying on the 240 x 360 point canvas,
// each a box the photo is fitted into and a turn about its centre. Later boxes lie on top.
// Jitter comes from a fixed seed per layout, so every build writes the same files.
#pragma once

#include <QString>
#include <vector>

#include "TemplateXml.h"

struct FreeLayout {
    QString name;
    std::vector<FreeBox> cells;
};

// Several layouts for a photo count from 2 to 10; none for other counts.
std::vector<FreeLayout> freeLayoutsFor(int photos);
