// QmvMultiImagePickerDelegate: what the multi-photo picker tells its opener. Optional: an opener
// that does not answer is simply not told.
#pragma once

#include <QImage>
#include <QList>

class QmvMultiImagePicker;

class QmvMultiImagePickerDelegate {
public:
    virtual ~QmvMultiImagePickerDelegate() = default;
    // Confirm with enough photos: the picked photos, in the order they were picked.
    virtual void multiImagePickerDidFinishLoadImages(QmvMultiImagePicker* picker,
                                                     const QList<QImage>& images) {}
};
