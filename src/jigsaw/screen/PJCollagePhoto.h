// PJCollagePhoto: a collage as a photo to file into an album: the picture with a new record that
// carries the device's last known position, or the "no location" text when there has been no
// fix (never 0 N 0 E). Main thread only.
#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

#include "platform/services/LocationManager.h"

class COImage;

class PJCollagePhoto {
public:
    using LocationSource = std::function<std::optional<platform::LocationCoordinate2D>()>;
    // The device's last known position for filed collages; none before the first fix.
    static void setLocationSource(LocationSource source);
    [[nodiscard]] static std::shared_ptr<COImage> make(const QImage& image);
};
