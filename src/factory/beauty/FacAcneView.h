// FacAcneView: the acne tool's canvas, a colour-splash canvas whose paint layer starts as the
// photo itself and whose revealed picture (grayImage) is the photo's 9 x 9 median: painting in
// mode 1 smooths the photo where the finger passes, mode 2 brings the photo back. The median is
// made once, when the canvas is built; a reset only restores the layer.
#pragma once

#include "factory/tools/FacSplashView.h"

class FacAcneView : public FacSplashView {
    Q_OBJECT
public:
    using FacSplashView::FacSplashView;

    void copySourceImageToDraw() override;
    // The layer is the photo again.
    void refresh() override;
};
