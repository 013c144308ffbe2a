// FacMassaicViewController: the mosaic tool, on the colour splash screen: the brush pixelates
// the parts of the photo it paints over, the eraser brings the photo back, zoom pans and zooms.
// It starts with the mosaic brush.
#pragma once

#include "factory/tools/FacSplashViewController.h"

class FacMassaicViewController : public FacSplashViewController {
    Q_OBJECT
public:
    using FacSplashViewController::FacSplashViewController;

    void viewDidAppear(bool animated) override;
    void initShowView() override;
    void creatTapView() override;
};
