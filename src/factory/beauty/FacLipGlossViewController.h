// FacLipGlossViewController: the lip-gloss brush: eleven lip colours at alpha 0.25 with the photo
// laid over them in soft light. The photo opens at twice its size. Back in zoom mode the ring and
// the eraser slider show the eraser's size again.
#pragma once

#include "factory/beauty/FacBeautyBrushViewController.h"

class FacLipGlossViewController : public FacBeautyBrushViewController {
    Q_OBJECT
public:
    static constexpr float kAlpha = 0.25f;
    static constexpr int kBlendMode = 8;  // soft light

    explicit FacLipGlossViewController(QObject* parent = nullptr);

    void zoom() override;
};
