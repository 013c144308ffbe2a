// The preview of a chat picture, opened from its bubble: the message's first picture at preview
// size. For a picture received from the peer, Save files it as a new photo into a private album
// the user picks; the full received picture is filed (the preview only when the full one is
// gone), and the home albums reload once it was filed. The received picture came from another host:
// it is decoded on the picture pool, no larger than the filed photo's working rendition needs,
// while this screen's run loop turns. Main thread only.
#pragma once

#include <QList>
#include <QPointer>

#include <memory>

#include "platform/services/OutsidePicture.h"
#include "platform/ui/ViewController.h"
#include "share/container/DocPhotoAlbumExporter.h"
#include "share/container/ImageExporterDelegate.h"

class D2DPicInfoDO;

namespace platform {
class ImageView;
}  // namespace platform

class D2DPhotosConfirmViewController : public platform::ViewController,
                                       public ImageExporterDelegate {
    Q_OBJECT
public:
    explicit D2DPhotosConfirmViewController(QObject* parent = nullptr);

    bool bFromSelf() const { return m_bFromSelf; }
    void setBFromSelf(bool fromSelf) { m_bFromSelf = fromSelf; }
    const QList<std::shared_ptr<D2DPicInfoDO>>& photos() const { return m_photos; }
    void setPhotos(const QList<std::shared_ptr<D2DPicInfoDO>>& photos) { m_photos = photos; }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void initPhotos();
    // Starts filing the picture into an album the user picks.
    void save();
    // The picture Save files: the full received picture (fitted to what filing keeps, with its full
    // size), else its preview; cutShort when the application quit while it was decoded.
    [[nodiscard]] platform::OutsidePicture::Fitted pictureToSave() const;

    void imageExporterDidFinishExporting(ImageExporter* exporter) override;
    void imageExporterDidFailWithError(ImageExporter* exporter, const QString& error) override;

    platform::ImageView* imageView() const { return m_imageView; }
    DocPhotoAlbumExporter* exporter() const { return m_exporter; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    platform::ImageView* m_imageView = nullptr;
    QList<std::shared_ptr<D2DPicInfoDO>> m_photos;
    bool m_bFromSelf = false;
    QPointer<DocPhotoAlbumExporter> m_exporter;
};
