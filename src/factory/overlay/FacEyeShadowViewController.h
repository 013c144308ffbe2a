// FacEyeShadowViewController: the eye-shadow overlay tool: the element tool screen with the
// "EYESHADOW" pictures (three built-in sets; each set is a pair of pictures, listed side by side,
// then the downloaded packs). Main thread only.
#pragma once

#include "factory/overlay/ImageElementViewController.h"

class FacEyeShadowViewController : public ImageElementViewController {
    Q_OBJECT
public:
    explicit FacEyeShadowViewController(QObject* parent = nullptr);
};
