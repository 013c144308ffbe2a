/*
 * Builds the picker as a navigation controller whose single screen is a photo grid made at
 * construction. The picker owns the decoder and a thumbnail loader that is made lazily; changing
 * the decoder deletes the loader so the next request builds one with the new decoder. A pick
 * checks the picture's size first and answers the delegate with the path, size and decoder.
 */
#include "platform/services/ImagePickerController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/services/PhotoLibraryGridController.h"
#include "platform/services/PhotoThumbnailLoader.h"
#include "platform/ui/Window.h"

namespace platform {

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController* picker) {
    if (picker) {
        picker->dismissModalViewControllerAnimated(true);
    }
}

ImagePickerController::ImagePickerController(QObject* parent)
    : NavigationController(parent), m_decoder(&PhotoLibrary::decodeWithQt) {
    m_grid = new PhotoLibraryGridController(this);
    setViewControllers({m_grid});
}

ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(SourceType type) {
    return type == SourceType::PhotoLibrary;
}

void ImagePickerController::setSourceType(SourceType type) {
    if (!isSourceTypeAvailable(type)) {
        log(QStringLiteral("Error: the picker's source %1 is not available on this device")
                .arg(int(type)));
    }
    m_sourceType = type;
}

void ImagePickerController::setDecoder(PhotoLibrary::Decoder decoder) {
    // An empty decoder is replaced, so m_decoder is never empty afterwards.
    m_decoder = decoder ? std::move(decoder) : PhotoLibrary::Decoder(&PhotoLibrary::decodeWithQt);
    // Deleting through data() also clears the QPointer, and with no loader yet this deletes null,
    // which does nothing.
    delete m_thumbnails.data();  // made again with the new decoder when next needed
}

PhotoThumbnailLoader* ImagePickerController::thumbnailLoader() {
    if (!m_thumbnails) {
        // Thumbnails as sharp as the window draws them.
        const Window* window = Window::keyWindow();
        // With no key window a scale of 2 is assumed. The scale is raised to at least 1 and capped
        // at 3, so 1.5 gives 1.5 times the grid side rounded up, and 4 gives only 3 times.
        const qreal scale = window ? std::max<qreal>(1, window->scale()) : 2;
        const int side =
            int(std::ceil(PhotoLibraryGridController::kThumbnailSide * std::min<qreal>(scale, 3)));
        m_thumbnails = new PhotoThumbnailLoader(m_decoder, side, this);
    }
    return m_thumbnails;
}

void ImagePickerController::pickPictureAtPath(const QString& path) {
    QString why;
    const std::optional<QSize> size = PhotoLibrary::checkedPictureSize(path, &why);
    // The check runs on every pick, so for a picture that is gone or out of bounds the reason is
    // logged and the delegate hears nothing.
    if (!size) {
        log(QStringLiteral("Error: the picture %1 cannot be picked: %2").arg(path, why));
        return;
    }
    if (ImagePickerControllerDelegate* delegate = m_delegate.get()) {
        delegate->imagePickerControllerDidFinishPickingMediaWithInfo(
            this, ImagePickerMediaInfo(path, *size, m_decoder));
    }
}

void ImagePickerController::cancel() {
    if (ImagePickerControllerDelegate* delegate = m_delegate.get()) {
        delegate->imagePickerControllerDidCancel(this);
    } else {
        // Without a delegate, a temporary default one gives the default cancel, which dismisses
        // the picker.
        ImagePickerControllerDelegate().imagePickerControllerDidCancel(this);
    }
}

}  // namespace platform
