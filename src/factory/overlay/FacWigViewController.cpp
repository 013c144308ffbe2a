/*
 * Sets up the wig tool on the shared element tool screen and replaces what runs each time its view
 * appears.
 */
#include "factory/overlay/FacWigViewController.h"

#include "factory/editor/FacImageView.h"

// Not paired; the picture pattern has a single placeholder.
FacWigViewController::FacWigViewController(QObject* parent)
    : ImageElementViewController({.resType = QStringLiteral("WIG"),
                                  .titleKey = QStringLiteral("WigControllerTitle"),
                                  .pictureFormat = QStringLiteral("wig/Wig%1.png"),
                                  .paired = false,
                                  .elementButtonArt = QStringLiteral("FacWig/fa_jfxz_jf_btn"),
                                  .captionKey = QStringLiteral("FacWig_sizeBtn")},
                                 parent) {}

// Calls platform::ViewController's viewDidAppear by name, then drops the loading indicator and
// zooms the photo to the current image view's frame.
void FacWigViewController::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    dismissLoading();
    zoomPhotoTo(currentImageView()->frame());
}
