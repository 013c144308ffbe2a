// The model collage template: the canvas is cut into shaped cells, each a polygon that shows one
// photo clipped to its outline. Records are plain values; a cell's outline is shared between
// copies (it is built once when the file is read and never changed), so copying a template is
// cheap. Outlines are filled and hit-tested under the even-odd rule.
#pragma once

#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct PJModelCellProperty {
    std::shared_ptr<const QPainterPath> path;  // canvas points; null only in a default record
};

struct PJModelTemplate {
    // The count of the record that stands for "no template": no photo count equals it.
    static constexpr std::uint32_t kNoTemplatePhotos = 2147483647u;

    QString id;
    std::uint32_t photos = kNoTemplatePhotos;
    std::vector<PJModelCellProperty> cells;  // entry i takes photo i
};
