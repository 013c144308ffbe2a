// The free collage template: each photo sits in a box of the 240 x 360 point canvas, fitted into
// it and turned about the box's centre. Records are plain values.
#pragma once

#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

struct PJFreeCellProperty {
    QRectF frame;        // the box the photo is fitted into, canvas points
    float rotate = 0.f;  // radians about the cell's centre
};

struct PJFreeTemplate {
    // The count of the record that stands for "no template": no photo count equals it.
    static constexpr std::uint32_t kNoTemplatePhotos = 2147483647u;

    QString id;
    std::uint32_t photos = kNoTemplatePhotos;
    std::vector<PJFreeCellProperty> cells;  // entry i takes photo i
};
