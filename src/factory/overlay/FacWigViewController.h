// FacWigViewController: the wig overlay tool: the element tool screen with the "WIG" pictures
// (three built-in sets, then the downloaded packs). Main thread only.
#pragma once

#include "factory/overlay/ImageElementViewController.h"

class FacWigViewController : public ImageElementViewController {
    Q_OBJECT
public:
    explicit FacWigViewController(QObject* parent = nullptr);

    // The photo keeps its fitted size: every appearance runs the opening zoom to the frame it
    // already has and switches to element mode at its end, also back from the pack screens.
    void viewDidAppear(bool animated) override;
};
