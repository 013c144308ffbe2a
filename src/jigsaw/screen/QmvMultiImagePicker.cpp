/*
 * Drives one multi-photo pick. show presents the platform picker and lays the strip over the key
 * window. Each pick is queued in m_pending, and processNext prepares one at a time on a Worker.
 * The Worker's completion, finishProcessing, appends the image to both m_allImages and the strip
 * and then starts the next pick, so index i of the list and the strip always matches. Back, cancel
 * and Confirm each drop the queue, remove the strip and dismiss the picker; only Confirm, with at
 * least m_limitedMin photos, hands the list to the delegate.
 */
#include "jigsaw/screen/QmvMultiImagePicker.h"

#include <QPainter>

#include <cmath>
#include <memory>

#include "album/edit/AlbumEditSupport.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Worker.h"
#include "platform/services/ImagePickerMediaInfo.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/widgets/PstActivityIndicator.h"

using namespace platform;

namespace {

// The strip covers the bottom of the screen; the picker above it is this much shorter.
constexpr qreal kStripHeight = 64;
// The collage limits applied by setCollageLimits; until it is called the header's defaults hold.
constexpr unsigned kCollageMin = 2;
constexpr unsigned kCollageMax = 10;
constexpr QSizeF kCollageSizeLimit(720, 720);
constexpr QSizeF kCollageSizeLimitSmall(360, 360);
// Compared with the key window's size in pixels (points times scale), not in points.
constexpr QSize kLargeScreenPixels(640, 960);

}  // namespace

QmvMultiImagePicker::QmvMultiImagePicker(QObject* parent) : QObject(parent) {}

// A running preparation is cancelled because its completion calls back into this object; the strip
// is deleted at once here, not later as in removeConfirmView.
QmvMultiImagePicker::~QmvMultiImagePicker() {
    if (m_worker) {
        m_worker->cancel();
    }
    if (m_confirmView) {
        m_confirmView->removeFromSuperview();
        delete m_confirmView;
    }
}

void QmvMultiImagePicker::setCollageLimits() {
    m_limitedMin = kCollageMin;
    m_limitedMax = kCollageMax;
    const Window* window = Window::keyWindow();
    // With no key window the size is empty, which never equals kLargeScreenPixels, so the smaller
    // limit applies.
    const QSize pixels =
        window ? (window->screenBounds().size() * window->scale()).toSize() : QSize();
    m_limitedSize = pixels == kLargeScreenPixels ? kCollageSizeLimit : kCollageSizeLimitSmall;
}

void QmvMultiImagePicker::setDefaultImages(const QList<QImage>& images) {
    const auto count = unsigned(images.size());
    // A list outside the limits is ignored whole, not cut down, and any earlier list and strip
    // stay as they were.
    if (count < m_limitedMin || count > m_limitedMax) {
        return;
    }
    // The strip shows the list: the thumbnails of an earlier pre-fill go with it.
    m_allImages.clear();
    confirmView()->removeAllImages();
    // List and strip are filled together so index i of one is index i of the other, which
    // imagesConfirmViewCloseImageAtIndex relies on.
    for (const QImage& image : images) {
        m_allImages.append(image);
        confirmView()->addImage(image);
    }
}

ImagePickerController* QmvMultiImagePicker::pickerController() {
    if (!m_pickerController) {
        m_pickerController = new ImagePickerController;
        m_pickerController->setDelegate(this);
        m_pickerController->setDecoder(&albumedit::decodeLibraryPicture);
    }
    return m_pickerController;
}

QmvImagesConfirmView* QmvMultiImagePicker::confirmView() {
    if (!m_confirmView) {
        m_confirmView = new QmvImagesConfirmView;
        m_confirmView->setDelegate(this);
    }
    return m_confirmView;
}

void QmvMultiImagePicker::show() {
    Window* window = Window::keyWindow();
    ViewController* root = window ? window->rootViewController() : nullptr;
    // The picker goes over whatever the root screen presents already.
    while (root && root->presentedViewController()) {
        root = root->presentedViewController();
    }
    // root can be non-null only when window is, so window is non-null from here on.
    if (!root) {
        log(QStringLiteral("Error: the photo picker found no root view controller"));
        return;
    }
    m_rootViewController = root;
    ImagePickerController* picker = pickerController();
    picker->setSourceType(ImagePickerController::SourceType::PhotoLibrary);
    root->presentModalViewControllerAnimated(picker, true);
    // The picker's view is shortened by the strip's height so the strip, added to the window view
    // below, does not cover its bottom rows.
    if (View* view = picker->view()) {
        QRectF frame = view->frame();
        frame.setHeight(frame.height() - kStripHeight);
        view->setFrame(frame);
    }
    window->windowView()->addSubview(confirmView());
}

QSize QmvMultiImagePicker::fittedSize(const QSize& size, const QSizeF& limit) {
    if (size.isEmpty() || limit.isEmpty() ||
        (size.width() <= limit.width() && size.height() <= limit.height())) {
        return size;
    }
    // One ratio for both sides keeps the aspect: 2000 x 1000 into 720 x 720 gives r = max(2.78,
    // 1.39) = 2.78 and 720 x 360. The max with 1 keeps a very thin photo, such as 10000 x 1, at
    // least one pixel high.
    const double r = std::max(size.width() / limit.width(), size.height() / limit.height());
    return {std::max(1, int(std::lround(size.width() / r))),
            std::max(1, int(std::lround(size.height() / r)))};
}

QImage QmvMultiImagePicker::preparePickedPhoto(const QString& path, const QSize& target) {
    // The file may have changed since it was picked: it is checked again before it is read.
    if (!platform::PhotoLibrary::checkedPictureSize(path)) {
        return {};
    }
    QImage decoded = albumedit::decodeLibraryPicture(path, target);
    if (decoded.isNull()) {
        return decoded;
    }
    // Whatever size the decoder returns, each photo in the list ends at exactly its fitted size
    // and in one pixel format.
    if (decoded.size() != target) {
        decoded = decoded.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void QmvMultiImagePicker::imagePickerControllerDidFinishPickingMediaWithInfo(
    ImagePickerController* picker, const ImagePickerMediaInfo& info) {
    Q_UNUSED(picker);
    // Picks are queued, not prepared here, so a pick that arrives while a worker runs waits its
    // turn in pick order.
    m_pending.append({info.filePath(), info.pixelSize()});
    processNext();
}

void QmvMultiImagePicker::processNext() {
    // Only one worker runs at a time; finishProcessing calls this again to move on.
    if (m_worker || m_pending.isEmpty()) {
        return;
    }
    const Pending next = m_pending.takeFirst();
    // A pick beyond m_limitedMax is dropped with an alert, and the queue moves on at once, one
    // level of recursion per dropped pick.
    if (unsigned(m_allImages.size()) >= m_limitedMax) {
        showAlert(QStringLiteral("You can not select more than %d photos"), m_limitedMax);
        processNext();
        return;
    }
    const QSize target = fittedSize(next.pixelSize, m_limitedSize);
    // The indicator is shown only when the photo must be scaled down, and scaled is passed on so
    // finishProcessing hides only what was shown.
    const bool scaled = target != next.pixelSize;
    if (scaled) {
        PstActivityIndicator::currentIndicator()->displayActivity(
            localizedString(QStringLiteral("Processing...")));
    }
    // The work writes this shared image on the worker and the completion reads it afterwards; both
    // lambdas hold it, so it lives until both are gone.
    auto result = std::make_shared<QImage>();
    const QString path = next.path;
    m_worker = Worker::start(
        this, [path, target, result](WorkerToken&) { *result = preparePickedPhoto(path, target); },
        [this, result, scaled] { finishProcessing(*result, scaled); });
}

void QmvMultiImagePicker::finishProcessing(const QImage& image, bool showedActivity) {
    // Cleared first so the processNext call below can start the next pick.
    m_worker = nullptr;
    if (showedActivity) {
        PstActivityIndicator::currentIndicator()->hide();
    }
    if (image.isNull()) {
        log(QStringLiteral("Error: a picked photo could not be read"));
    } else if (unsigned(m_allImages.size()) < m_limitedMax) {
        m_allImages.append(image);
        confirmView()->addImage(image);
    }
    processNext();
}

void QmvMultiImagePicker::imagePickerControllerDidCancel(ImagePickerController* picker) {
    Q_UNUSED(picker);
    // No camera to go back to: the picker closes without telling the delegate.
    removeConfirmView();
    // Cancel empties both the queue and the list, whereas Back leaves m_allImages as it is.
    m_pending.clear();
    m_allImages.clear();
    dismissPicker();
}

void QmvMultiImagePicker::imagesConfirmViewBackButtonPressed(QmvImagesConfirmView* view) {
    Q_UNUSED(view);
    m_pending.clear();
    removeConfirmView();
    dismissPicker();
}

void QmvMultiImagePicker::imagesConfirmViewConfirmButtonPressed(QmvImagesConfirmView* view) {
    Q_UNUSED(view);
    // With too few photos only the alert shows; the picker and strip stay open.
    if (unsigned(m_allImages.size()) < m_limitedMin) {
        showAlert(QStringLiteral("You must select at least %d photos"), m_limitedMin);
        return;
    }
    m_pending.clear();
    removeConfirmView();
    dismissPicker();
    // The list is moved out and emptied before the delegate is told, so the picker holds no photos
    // afterwards; with no delegate the photos are dropped.
    const QList<QImage> images = std::exchange(m_allImages, {});
    if (QmvMultiImagePickerDelegate* delegate = m_delegate.get()) {
        delegate->multiImagePickerDidFinishLoadImages(this, images);
    }
}

void QmvMultiImagePicker::imagesConfirmViewCloseImageAtIndex(QmvImagesConfirmView* view,
                                                             int index) {
    Q_UNUSED(view);
    // The strip has already removed its thumbnail; an index outside the list changes nothing.
    if (index >= 0 && index < m_allImages.size()) {
        m_allImages.removeAt(index);
    }
}

void QmvMultiImagePicker::removeConfirmView() {
    if (m_confirmView) {
        m_confirmView->removeFromSuperview();
        // Deferred because this runs from the view's own button callbacks, and the view must
        // outlive the call that reached here.
        m_confirmView->deleteLater();
        m_confirmView = nullptr;
    }
}

void QmvMultiImagePicker::dismissPicker() {
    if (m_worker) {
        m_worker->cancel();
        m_worker = nullptr;
        PstActivityIndicator::currentIndicator()->hide();
    }
    // Only a picker that is still presented is dismissed, so a repeated call does nothing here.
    if (m_pickerController && m_pickerController->presentingViewController()) {
        m_pickerController->dismissModalViewControllerAnimated(true);
    }
}

void QmvMultiImagePicker::showAlert(const QString& messageKey, unsigned count) {
    auto* alert = new AlertView(localizedString(QStringLiteral("Warning")),
                                localizedString(messageKey).arg(count), nullptr,
                                localizedString(QStringLiteral("OK")), {});
    alert->show();
}
