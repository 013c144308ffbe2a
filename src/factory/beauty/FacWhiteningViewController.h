// FacWhiteningViewController: the whitening brush: twelve skin tones at alpha 0.1 added onto the
// photo (plus-lighter), so the brush lightens the skin it passes over.
#pragma once

#include "factory/beauty/FacBeautyBrushViewController.h"

class FacWhiteningViewController : public FacBeautyBrushViewController {
    Q_OBJECT
public:
    static constexpr float kAlpha = 0.1f;
    static constexpr int kBlendMode = 27;  // plus lighter

    explicit FacWhiteningViewController(QObject* parent = nullptr);
};
