// PhotoCollageScreen: what every room may know of the collage screen: a screen that lays out the
// pictures it is handed. The collage room's screen registers under
// jigsawnames::kPhotoJigsawViewController; the home screen makes it through the class registry
// typed as this screen, so it includes none of the collage room's screens. Main thread only.
#pragma once

#include <QImage>
#include <QList>

#include "platform/ui/ViewController.h"

class PhotoCollageScreen : public platform::ViewController {
    Q_OBJECT
public:
    using ViewController::ViewController;

    // The picked pictures, in order; set before the screen shows.
    virtual void setDefaultImages(const QList<QImage>& images) = 0;
};
