// AlbumImagePreviewControllerDataSource: what the photo viewer asks the screen that opened it,
// once, when its view loads. Both are required.
#pragma once

#include <QList>

#include <memory>

class AlbumImagePreviewController;
class COImage;

class AlbumImagePreviewControllerDataSource {
public:
    using ImageList = QList<std::shared_ptr<COImage>>;

    virtual ~AlbumImagePreviewControllerDataSource() = default;

    // The opener's own photo list (not a copy): the viewer removes the photos it deletes.
    virtual std::shared_ptr<ImageList> getImageArrayInAlbumImagePreviewController(
        AlbumImagePreviewController* controller) = 0;
    // The index of the photo to show first.
    virtual int getCurSelectedImageInPreviewController(AlbumImagePreviewController* controller) = 0;
};
