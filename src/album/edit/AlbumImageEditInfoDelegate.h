// AlbumImageEditInfoDelegate: what the photo info form asks the screen that opened it, while the
// form is being pushed. Both are required.
#pragma once

#include <memory>

class AlbumFolderDO;
class COImage;

class AlbumImageEditInfoDelegate {
public:
    virtual ~AlbumImageEditInfoDelegate() = default;

    // The album the photo belongs to.
    virtual std::shared_ptr<AlbumFolderDO> albumOfPhoto() = 0;
    // The photo to show and edit; nullptr when there is none.
    virtual std::shared_ptr<COImage> imageForEdit() = 0;
};
