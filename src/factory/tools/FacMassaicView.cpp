/*
 * Keeps a pixelated copy of the photo for painting to reveal, over a photo-filled layer.
 */
#include "factory/tools/FacMassaicView.h"

#include "factory/effects/NeighbourhoodEffects.h"

void FacMassaicView::copySourceImageToDraw() {
    setGrayImage(getPixelateImage(srcImage(), kBlockParameter));
    fillLayerWith(srcImage());
}

void FacMassaicView::refresh() {
    fillLayerWith(srcImage());
}
