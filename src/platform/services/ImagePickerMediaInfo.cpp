#include "platform/services/ImagePickerMediaInfo.h"

#include <utility>

namespace platform {

ImagePickerMediaInfo::ImagePickerMediaInfo(QString filePath, QSize pixelSize,
                                           PhotoLibrary::Decoder decoder)
    : m_filePath(std::move(filePath)), m_pixelSize(pixelSize), m_decoder(std::move(decoder)) {}

QImage ImagePickerMediaInfo::originalImage() const {
    // The file may have changed since it was picked: it is checked again before decoding.
    if (!PhotoLibrary::checkedPictureSize(m_filePath)) {
        return {};
    }
    return m_decoder ? m_decoder(m_filePath, QSize()) : PhotoLibrary::decodeWithQt(m_filePath, {});
}

}  // namespace platform
