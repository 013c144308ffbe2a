/*
 * Builds the acne brush's picture by converting the image to three channels and running a 9 x 9
 * median into a new RGB888 image of the same size; every failed step returns a null image.
 */
#include "factory/beauty/AcneFilter.h"

#include "factory/effects/EffectImages.h"
#include "factory/effects/ImageKernels.h"
#include "factory/effects/OpenCvBridge.h"

QImage getMedianBlurImage(const QImage& image) {
    const ThreeChannelImage rgb = CreateIplImageFromUIImage(image);
    if (rgb.empty()) {
        return {};
    }
    // The median goes straight into the result's rows.
    QImage filtered = newEffectImage(QSize(rgb.width(), rgb.height()), QImage::Format_RGB888);
    if (filtered.isNull() || !ImageKernels::medianBlur9x9(rgb.pixels(), wrapRgbPixels(filtered))) {
        return {};
    }
    return filtered;
}
