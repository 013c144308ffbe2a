// ImagePickerControllerDelegate: what the photo picker tells its owner, standing in for the
// phone picker's delegate protocol. Both operations are optional. The picker never closes itself
// after a pick: the delegate dismisses it. A cancel that the delegate does not answer dismisses
// the picker (the default below), as the phone's picker does.
#pragma once

namespace platform {

class ImagePickerController;
class ImagePickerMediaInfo;

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;

    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(
        ImagePickerController* picker, const ImagePickerMediaInfo& info) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController* picker);
};

}  // namespace platform
