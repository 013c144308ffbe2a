// The model collage layouts of the package: the 240 x 360 point canvas cut into shaped cells
// (grid splits, slanted and diagonal cuts, wedges about a point, circles and circle-like
// polygons), each cell inset so that the background shows as an even gap between them.
#pragma once

#include <QPolygonF>
#include <QString>
#include <vector>

struct ModelLayout {
    QString name;  // short and unique within a photo count ("rows", "rosette")
    std::vector<QPolygonF> cells;
};

// Several layouts for a photo count from 2 to 10; none for other counts.
std::vector<ModelLayout> modelLayoutsFor(int photos);
