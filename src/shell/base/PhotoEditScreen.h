// PhotoEditScreen: what every room may know of the photo editor: a screen that edits one photo.
// The editor registers under factorynames::kFactoryViewController; openers make it through the
// class registry typed as this screen, hand it the photo and push it, so no room includes the
// editor's own header. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

class COImage;

class PhotoEditScreen : public platform::ViewController {
    Q_OBJECT
public:
    using ViewController::ViewController;

    // The photo to edit, its working rendition loaded; set before the editor shows.
    virtual void setImage(std::shared_ptr<COImage> image) = 0;
};
