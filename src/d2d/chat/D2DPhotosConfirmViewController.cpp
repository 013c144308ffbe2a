/*
 * Shows a chat picture's preview on black and, for pictures from the peer, files it into an album
 * through a DocPhotoAlbumExporter. The preview is read only once the screen has appeared, behind
 * the activity display that viewWillAppear raises. save gets the picture from pictureToSave, then
 * makes an exporter with this screen as its delegate. The finish and fail callbacks delete that
 * exporter, and m_exporter, a guarded pointer, reads null once the deletion has run.
 */
#include "d2d/chat/D2DPhotosConfirmViewController.h"

#include <QFileInfo>

#include "d2d/D2DNames.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "d2d/store/D2DPictureRenditions.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "shell/ShellNames.h"
#include "shell/image/ImageFiles.h"
#include "shell/widgets/PstActivityIndicator.h"

using platform::localizedString;

namespace {

constexpr qreal kWidth = 320;
constexpr qreal kHeight = 416;  // below the navigation bar

}  // namespace

D2DPhotosConfirmViewController::D2DPhotosConfirmViewController(QObject* parent)
    : ViewController(parent) {}

void D2DPhotosConfirmViewController::loadView() {
    auto* root = new platform::View(QRectF(0, 0, kWidth, kHeight), this);
    m_imageView = new platform::ImageView(QRectF(0, 0, kWidth, kHeight), root);
    m_imageView->setContentMode(platform::ContentMode::ScaleAspectFit);
    root->addSubview(m_imageView);
    setView(root);
}

void D2DPhotosConfirmViewController::viewDidLoad() {
    view()->setBackgroundColor(Qt::black);
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->navigationBar()->setBarStyle(platform::BarStyle::Black);
    }
    // Own pictures get no Save button; only the peer's can be filed.
    if (!m_bFromSelf) {
        auto* saveItem =
            new platform::BarButtonItem(localizedString(QStringLiteral("Save")),
                                        platform::BarButtonItem::Style::Bordered, this);
        saveItem->setTargetAction(this, [this] { save(); });
        navigationItem()->setRightBarButtonItem(saveItem);
    }
}

void D2DPhotosConfirmViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    PstActivityIndicator::currentIndicator()->displayActivity(
        localizedString(QStringLiteral("Loading...")));
}

void D2DPhotosConfirmViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    initPhotos();
    PstActivityIndicator::currentIndicator()->hide();
}

void D2DPhotosConfirmViewController::initPhotos() {
    // Loads the view first, so m_imageView exists even when initPhotos runs before the screen was
    // shown.
    view();
    if (m_photos.isEmpty() || !m_photos.first()) {
        return;
    }
    m_imageView->setImage(loadImageFromDocWithFullPath(m_photos.first()->getPreviewImagePath()));
}

platform::OutsidePicture::Fitted D2DPhotosConfirmViewController::pictureToSave() const {
    if (m_photos.isEmpty() || !m_photos.first()) {
        return {};
    }
    // The full received picture wins when its file exists and it decodes, or when decoding was cut
    // short, which save then takes as a reason to stop.
    if (const QString big = m_photos.first()->getBigImagePath(); QFileInfo::exists(big)) {
        platform::OutsidePicture::Fitted full = D2DPictureRenditions::loadForFiling(big);
        if (!full.image.isNull() || full.cutShort) {
            return full;
        }
    }
    // The preview is this device's own rendition, small enough to read here.
    const QImage preview = loadImageFromDocWithFullPath(m_photos.first()->getPreviewImagePath());
    // The preview's own size is passed on as the full size.
    return {preview, preview.size()};
}

void D2DPhotosConfirmViewController::save() {
    if (m_exporter && m_exporter->exporterController()) {
        return;  // its album picker is still open
    }
    if (m_exporter) {
        m_exporter->deleteLater();  // left with Cancel, which reports nothing
        m_exporter = nullptr;
    }
    // The run loop turns while the picture is decoded: this screen or a second Save may come first.
    const QPointer<D2DPhotosConfirmViewController> self(this);
    const platform::OutsidePicture::Fitted picture = pictureToSave();
    // Stops when this screen went away during decoding, when the application quit mid-decode, or
    // when a second Save made an exporter in the meantime.
    if (!self || picture.cutShort || m_exporter) {
        return;
    }
    // Parented to this screen and kept in m_exporter so that a repeated Save sees it; the outcome
    // comes back through the two exporter callbacks below.
    auto* exporter = new DocPhotoAlbumExporter(picture.image, this);
    exporter->setFullSize(picture.fullSize);
    exporter->setDelegate(this);
    m_exporter = exporter;
    exporter->beginWithView(nullptr);
}

void D2DPhotosConfirmViewController::imageExporterDidFinishExporting(ImageExporter* exporter) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Announces the saved picture and asks the home albums to reload, then lets the exporter go on
    // a later event-loop pass.
    center.postNotificationName(d2dnames::kD2DImageSaved, this);
    center.postNotificationName(shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS, this);
    if (exporter) {
        exporter->deleteLater();
    }
}

void D2DPhotosConfirmViewController::imageExporterDidFailWithError(ImageExporter* exporter,
                                                                   const QString&) {
    // The exporter showed "expt failed"; nothing changed in the albums.
    if (exporter) {
        exporter->deleteLater();
    }
}
