// FacAcneViewController: the acne tool, on the colour splash screen. The brush (the splash
// screen's grey button, widened) brushes a 9 x 9 median of the photo over blemishes, the eraser
// (its colour button) brings the photo back, zoom pans and zooms. It opens with the brush.
// Main thread only.
#pragma once

#include "factory/tools/FacSplashViewController.h"

class FacAcneViewController : public FacSplashViewController {
    Q_OBJECT
public:
    // The remove-acne button and its caption, centred where the splash screen's grey button was.
    static constexpr QSizeF kRemoveButtonSize{104, 39};
    static constexpr qreal kRemoveCaptionWidth = 80;

    using FacSplashViewController::FacSplashViewController;

    void viewDidAppear(bool animated) override;
    void initShowView() override;
    void creatTapView() override;
};
