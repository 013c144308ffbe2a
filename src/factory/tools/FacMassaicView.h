// FacMassaicView: the mosaic canvas. The paint layer starts as the photo; painting in mode 1
// reveals a pixelated copy (blocks one fortieth of the photo's width, at least one pixel), mode 2
// the photo again.
#pragma once

#include "factory/tools/FacSplashView.h"

class FacMassaicView : public FacSplashView {
    Q_OBJECT
public:
    // The pixel effect's size parameter: blocks of width x 30 / 1200 pixels.
    static constexpr float kBlockParameter = 30.0f;

    using FacSplashView::FacSplashView;

    void copySourceImageToDraw() override;
    // The layer is the unpixelated photo again.
    void refresh() override;
};
