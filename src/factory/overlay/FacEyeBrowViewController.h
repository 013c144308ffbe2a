// FacEyeBrowViewController: the eyebrow overlay tool: the element tool screen with the "EYEBROW"
// pictures (three built-in sets; each set is a pair of pictures, listed side by side, then the
// downloaded packs). Main thread only.
#pragma once

#include "factory/overlay/ImageElementViewController.h"

class FacEyeBrowViewController : public ImageElementViewController {
    Q_OBJECT
public:
    explicit FacEyeBrowViewController(QObject* parent = nullptr);
};
