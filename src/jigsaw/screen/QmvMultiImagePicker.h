// QmvMultiImagePicker: collects several photos in one go for a collage. It keeps the platform's
// photo picker open while the user picks, lays a strip of the picked photos (with their count,
// Back and Confirm) over its bottom, and hands the photos to its delegate on Confirm when there
// are at least limitedMin of them. The list never takes more than limitedMax photos; a photo
// larger than limitedSize is scaled down to fit.
//
// Each pick is prepared on a worker, one at a time and in the order picked: a JPEG is decoded at
// a reduced scale no smaller than the photo it becomes, then drawn at its final size. The list and
// the strip change only on the main thread, so thumbnails and photos correspond one to one.
//
// This machine has no camera, so the picker always shows the photo library, and a cancel there
// closes it. The opener keeps the picker while it runs. Main thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>

#include "jigsaw/screen/QmvImagesConfirmView.h"
#include "jigsaw/screen/QmvMultiImagePickerDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/core/Worker.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/ImagePickerControllerDelegate.h"

namespace platform {
class ViewController;
}  // namespace platform

class QmvMultiImagePicker : public QObject,
                            public platform::ImagePickerControllerDelegate,
                            public QmvImagesConfirmViewDelegate {
    Q_OBJECT
public:
    static constexpr unsigned kDefaultLimitedMax = 50;
    static constexpr QSizeF kDefaultLimitedSize{1024, 1024};

    explicit QmvMultiImagePicker(QObject* parent = nullptr);
    ~QmvMultiImagePicker() override;

    unsigned limitedMin() const { return m_limitedMin; }
    void setLimitedMin(unsigned count) { m_limitedMin = count; }
    unsigned limitedMax() const { return m_limitedMax; }
    void setLimitedMax(unsigned count) { m_limitedMax = count; }
    QSizeF limitedSize() const { return m_limitedSize; }
    void setLimitedSize(const QSizeF& size) { m_limitedSize = size; }
    QmvMultiImagePickerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QmvMultiImagePickerDelegate* delegate) { m_delegate.reset(delegate); }

    // The limits of a collage's photos: 2 to 10 of at most 720 x 720 pixels on a 640 x 960 pixel
    // screen (the window at scale 2), else 360 x 360.
    void setCollageLimits();

    // Pre-fills the list (and the strip) when the count lies within the limits; else nothing.
    void setDefaultImages(const QList<QImage>& images);
    const QList<QImage>& allImages() const { return m_allImages; }

    // Presents the photo picker over the key window's root screen with the strip over it.
    void show();

    platform::ImagePickerController* pickerController();
    QmvImagesConfirmView* confirmView();
    // True while picked photos wait or are being prepared.
    bool isProcessing() const { return m_worker || !m_pending.isEmpty(); }

    // A picked photo as the list keeps it: decoded no smaller than `target` (a JPEG at a reduced
    // DCT scale), then drawn at `target`; null when the file cannot be read. Any thread.
    [[nodiscard]] static QImage preparePickedPhoto(const QString& path, const QSize& target);
    // The photo's size once it fits within `limit` (aspect kept, never enlarged).
    [[nodiscard]] static QSize fittedSize(const QSize& size, const QSizeF& limit);

    // platform::ImagePickerControllerDelegate
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        platform::ImagePickerController* picker,
        const platform::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(platform::ImagePickerController* picker) override;

    // QmvImagesConfirmViewDelegate
    void imagesConfirmViewBackButtonPressed(QmvImagesConfirmView* view) override;
    void imagesConfirmViewConfirmButtonPressed(QmvImagesConfirmView* view) override;
    void imagesConfirmViewCloseImageAtIndex(QmvImagesConfirmView* view, int index) override;

private:
    struct Pending {
        QString path;
        QSize pixelSize;
    };

    void processNext();
    void finishProcessing(const QImage& image, bool showedActivity);
    void removeConfirmView();
    void dismissPicker();
    void showAlert(const QString& messageKey, unsigned count);

    unsigned m_limitedMin = 0;
    unsigned m_limitedMax = kDefaultLimitedMax;
    QSizeF m_limitedSize = kDefaultLimitedSize;
    QList<QImage> m_allImages;
    QList<Pending> m_pending;
    QPointer<platform::Worker> m_worker;
    QPointer<platform::ImagePickerController> m_pickerController;
    QPointer<QmvImagesConfirmView> m_confirmView;
    QPointer<platform::ViewController> m_rootViewController;
    platform::DelegatePointer<QmvMultiImagePickerDelegate> m_delegate;
};
