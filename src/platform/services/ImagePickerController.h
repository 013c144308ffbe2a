// ImagePickerController: the phone's photo picker on a desktop. Presented modally, it shows the
// photo library (PhotoLibrary, a folder) as a grid of thumbnails under a navigation bar with a
// Cancel button; tapping a thumbnail answers the delegate with the picture, Cancel answers with a
// cancel. This machine has no camera: the camera source is reported unavailable, and a picker set
// to it shows no pictures.
//
// The picker may be presented again after a dismissal (re-parent it to keep it): each
// presentation lists the folder anew. Thumbnails are decoded in the background with the picker's
// decoder (Qt's readers unless the owner sets a faster one); once the picker is dismissed, late
// thumbnails change nothing. Main thread only.
#pragma once

#include <QPointer>
#include <QString>

#include "platform/core/DelegatePointer.h"
#include "platform/services/ImagePickerControllerDelegate.h"
#include "platform/services/ImagePickerMediaInfo.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/ui/NavigationController.h"

namespace platform {

class PhotoLibraryGridController;
class PhotoThumbnailLoader;

enum class ImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1 };

class ImagePickerController : public NavigationController {
    Q_OBJECT
public:
    using SourceType = ImagePickerControllerSourceType;

    explicit ImagePickerController(QObject* parent = nullptr);
    ~ImagePickerController() override;

    // The photo library always (it may be empty); the camera never.
    [[nodiscard]] static bool isSourceTypeAvailable(SourceType type);

    SourceType sourceType() const { return m_sourceType; }
    // An unavailable source is kept (logged); the picker then shows no pictures.
    void setSourceType(SourceType type);
    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    ImagePickerControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ImagePickerControllerDelegate* delegate) { m_delegate.reset(delegate); }
    // Decodes thumbnails and the picked picture; null puts Qt's readers back.
    void setDecoder(PhotoLibrary::Decoder decoder);
    PhotoLibrary::Decoder decoder() const { return m_decoder; }

    PhotoLibraryGridController* gridController() const { return m_grid; }
    // The thumbnails of the grid, made with the decoder on first use.
    PhotoThumbnailLoader* thumbnailLoader();

    // The grid's actions. A picture beyond the library's bounds (or gone) is not answered.
    void pickPictureAtPath(const QString& path);
    void cancel();

private:
    SourceType m_sourceType = SourceType::PhotoLibrary;
    DelegatePointer<ImagePickerControllerDelegate> m_delegate;
    PhotoLibrary::Decoder m_decoder;
    PhotoLibraryGridController* m_grid = nullptr;
    QPointer<PhotoThumbnailLoader> m_thumbnails;
};

}  // namespace platform
