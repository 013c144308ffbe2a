// FacBlushViewController: the blush overlay tool: the element tool screen with the "BLUSH" pictures
// (three built-in sets; each set is a pair of pictures, listed side by side, then the downloaded
// packs). Main thread only.
#pragma once

#include "factory/overlay/ImageElementViewController.h"

class FacBlushViewController : public ImageElementViewController {
    Q_OBJECT
public:
    explicit FacBlushViewController(QObject* parent = nullptr);
};
