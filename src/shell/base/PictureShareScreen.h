// PictureShareScreen: what every room may know of the share dialog: a screen that shares one
// picture. The share room's dialog is one and registers under
// shellnames::kSharedContainerTableViewController; ShareDialogOpener makes and presents it, so no
// room includes the share room's screens. Main thread only.
#pragma once

#include <QImage>

#include "platform/ui/ViewController.h"

class PictureShareScreen : public platform::ViewController {
    Q_OBJECT
public:
    using ViewController::ViewController;

    // The picture to share; set before the dialog shows.
    virtual void setImage(const QImage& image) = 0;
};
