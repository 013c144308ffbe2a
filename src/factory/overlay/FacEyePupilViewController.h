// FacEyePupilViewController: the coloured-lens overlay tool: the element tool screen with the
// "PUPIL" pictures (three built-in sets, then the downloaded packs). Main thread only.
#pragma once

#include "factory/overlay/ImageElementViewController.h"

class FacEyePupilViewController : public ImageElementViewController {
    Q_OBJECT
public:
    explicit FacEyePupilViewController(QObject* parent = nullptr);
};
