// PubEntranceViewControllerDelegate: what the photo source sheet tells its opener. Both
// operations are optional; the opener closes the sheet (PubPresentModalMng::dismissControler)
// when either arrives.
#pragma once

#include <memory>

class COImage;
namespace platform {
class ViewController;
}

class PubEntranceViewControllerDelegate {
public:
    virtual ~PubEntranceViewControllerDelegate() = default;

    // The picked picture, wrapped in a new photo model (with the chosen album photo's record, or
    // the camera's record holding the position, or none).
    virtual void entranceViewControllerDidFinishPickingImage(
        platform::ViewController* controller, const std::shared_ptr<COImage>& image) {}
    virtual void entranceViewControllerDidCancel(platform::ViewController* controller) {}
};
