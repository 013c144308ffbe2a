#include "factory/beauty/FacAcneView.h"

#include "factory/beauty/AcneFilter.h"
#include "platform/core/Log.h"

void FacAcneView::copySourceImageToDraw() {
    QImage smoothed = getMedianBlurImage(srcImage());
    if (smoothed.isNull() && !srcImage().isNull()) {
        // Without the filter the brush reveals the photo itself: nothing changes.
        platform::log(QStringLiteral("Error: the acne filter failed; the brush changes nothing"));
        smoothed = srcImage();
    }
    setGrayImage(smoothed);
    fillLayerWith(srcImage());
}

void FacAcneView::refresh() {
    fillLayerWith(srcImage());
}
