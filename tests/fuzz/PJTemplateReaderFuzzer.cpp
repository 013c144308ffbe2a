// Feeds arbitrary bytes to the collage template reader as both kinds of template file. Nothing
// may crash; a template that is read must hold one cell per photo, with finite numbers, and a
// refusal must say why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "jigsaw/templates/PJTemplateReader.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    if (const auto free = PJTemplateReader::readFreeTemplate(bytes, &error)) {
        check(free->photos >= 1 && free->photos <= PJTemplateReader::kMaxCells);
        check(free->cells.size() == free->photos);
        for (const PJFreeCellProperty& cell : free->cells) {
            check(std::isfinite(cell.frame.x()) && std::isfinite(cell.frame.y()));
            check(cell.frame.width() > 0 && cell.frame.height() > 0);
            check(std::isfinite(cell.rotate));
        }
    } else {
        check(!error.isEmpty());
    }
    error.clear();
    if (const auto model = PJTemplateReader::readModelTemplate(bytes, &error)) {
        check(model->cells.size() == model->photos);
        for (const PJModelCellProperty& cell : model->cells) {
            check(cell.path && cell.path->elementCount() >= 3);
            const QRectF box = cell.path->boundingRect();
            check(box.width() > 0 && box.height() > 0);
            check(std::isfinite(box.width()) && std::isfinite(box.height()));
        }
    } else {
        check(!error.isEmpty());
    }
    return 0;
}
