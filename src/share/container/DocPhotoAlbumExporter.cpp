/*
 * Files the exporter's picture into an album the user picks. beginWithView presents an album
 * picker, wrapped in a navigation controller, over the root view controller. The picker calls back
 * albumSelectedWithController, which imports the picture and reports success or failure. close
 * then dismisses the picker either way, as the cancel button also does. While m_exporterController
 * is held, a second begin does nothing.
 */
#include "share/container/DocPhotoAlbumExporter.h"

#include <utility>

#include "album/AlbumNames.h"
#include "album/edit/AlbumSelectController.h"
#include "album/store/AlbumService.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/image/COImage.h"
#include "shell/widgets/PstActivityIndicator.h"

using platform::localizedString;

QImage DocPhotoAlbumExporter::icon() {
    return iconNamed(QStringLiteral("icon_documents"));
}

QString DocPhotoAlbumExporter::description() {
    return localizedString(QStringLiteral("Documents"));
}

void DocPhotoAlbumExporter::beginWithView(platform::View* view) {
    Q_UNUSED(view);
    // Nothing happens without a root view controller to present over, or while a picker from an
    // earlier begin is still held.
    if (!checkRootViewController() || m_exporterController) {
        return;
    }
    auto* picker =
        platform::ClassRegistry::create<AlbumSelectController>(albumnames::kAlbumSelectController);
    // The picker is made from the class registry by name; if nothing is registered under it, the
    // export never starts and the delegate hears nothing.
    if (!picker) {
        return;
    }
    picker->setDelegate(this);
    picker->setTitle(localizedString(QStringLiteral("Documents")));
    m_exporterController = new platform::NavigationController(picker);
    auto* cancel = new platform::BarButtonItem(localizedString(QStringLiteral("cancel")),
                                               platform::BarButtonItem::Style::Bordered, picker);
    cancel->setTargetAction(this, [this] { close(); });
    picker->navigationItem()->setLeftBarButtonItem(cancel);
    rootViewController()->presentModalViewControllerAnimated(m_exporterController, true);
}

void DocPhotoAlbumExporter::albumSelectedWithController(const std::shared_ptr<AlbumFolderDO>& album,
                                                        AlbumSelectController* controller) {
    Q_UNUSED(controller);
    PstActivityIndicator::currentIndicator()->displayActivity(
        localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbum")));
    auto photo = COImage::create();
    // A valid m_fullSize that differs from the picture's size goes along with it, for example
    // 2048x1536 for a 640x480 picture; otherwise the picture alone is filed.
    if (m_fullSize.isValid() && m_fullSize != image().size()) {
        photo->setOriginImage(image(), QSizeF(m_fullSize));
    } else {
        photo->setOriginImage(image());
    }
    // If this exporter is deleted during the import, self turns null and nothing after it runs.
    const QPointer<DocPhotoAlbumExporter> self(this);
    // The filing serves events while the renditions are made; the display blocks touches.
    const bool filed = !image().isNull() && AlbumService().importPhotoIntoAlbum(photo, album);
    if (!self) {
        return;
    }
    if (filed) {
        PstActivityIndicator::currentIndicator()->displayCompleted(
            localizedString(QStringLiteral("expt successful")));
        tellFinished();
    } else {
        platform::log(QStringLiteral("Error: the picture could not be filed into the album"));
        PstActivityIndicator::currentIndicator()->displayCompleted(
            localizedString(QStringLiteral("expt failed")));
        tellFailed(QString::fromLatin1(kFailureText));
    }
    // The delegate's tell calls may delete this exporter, so it is checked again before close.
    if (self) {
        close();
    }
}

void DocPhotoAlbumExporter::close() {
    // Forgotten at once: the picker is deleted only after its dismissal, and a new export may
    // begin before that.
    if (platform::NavigationController* picker = std::exchange(m_exporterController, nullptr)) {
        picker->dismissModalViewControllerAnimated(true);
    }
}
