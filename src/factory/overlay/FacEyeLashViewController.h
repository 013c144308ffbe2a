// FacEyeLashViewController: the eyelash overlay tool: the element tool screen with the "EYELASH"
// pictures (three built-in sets; each set is a pair of pictures, listed side by side, then the
// downloaded packs). Main thread only.
#pragma once

#include "factory/overlay/ImageElementViewController.h"

class FacEyeLashViewController : public ImageElementViewController {
    Q_OBJECT
public:
    explicit FacEyeLashViewController(QObject* parent = nullptr);
};
