/*
 * Turns a collage picture into a COImage with a new AlbumPhotoDO record. The record's latitude and
 * longitude come from the process-wide location source installed with setLocationSource.
 */
#include "jigsaw/screen/PJCollagePhoto.h"

#include <QLocale>

#include "shell/storage/AlbumPhotoDO.h"
#include "shell/image/COImage.h"

namespace {

// A function-local static, made on first use and shared by every call.
PJCollagePhoto::LocationSource& locationSource() {
    static PJCollagePhoto::LocationSource source;
    return source;
}

// Shortest round-trip form, so 31.5 is written "31.5" with no padding digits.
QString coordinateText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

void PJCollagePhoto::setLocationSource(LocationSource source) {
    locationSource() = std::move(source);
}

std::shared_ptr<COImage> PJCollagePhoto::make(const QImage& image) {
    auto record = std::make_shared<AlbumPhotoDO>();
    const LocationSource& source = locationSource();
    // An unset source counts as having no fix.
    const std::optional<platform::LocationCoordinate2D> fix = source ? source() : std::nullopt;
    // Without a fix the collage has no position: never 0 N 0 E.
    record->setPlatitude(fix ? coordinateText(fix->latitude)
                             : QString(AlbumPhotoDO::kNoLocationText));
    record->setPlongitude(fix ? coordinateText(fix->longitude)
                              : QString(AlbumPhotoDO::kNoLocationText));
    auto photo = COImage::create();
    photo->setOriginImage(image);
    photo->setPhoto(record);
    return photo;
}
