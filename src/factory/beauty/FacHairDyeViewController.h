// FacHairDyeViewController: the hair-dye brush: fifteen hair colours at alpha 0.1 with the photo
// laid over them in soft light, so the hair keeps its shading and takes the colour. The photo
// opens at twice its size.
#pragma once

#include "factory/beauty/FacBeautyBrushViewController.h"

class FacHairDyeViewController : public FacBeautyBrushViewController {
    Q_OBJECT
public:
    static constexpr float kAlpha = 0.1f;
    static constexpr int kBlendMode = 8;  // soft light

    explicit FacHairDyeViewController(QObject* parent = nullptr);
};
