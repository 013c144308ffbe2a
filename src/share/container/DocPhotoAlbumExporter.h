// DocPhotoAlbumExporter: files the picture as a new photo into an own album the user picks in
// the album picker (albums only). The activity display shows the filing and its outcome; the
// delegate hears of success, or of the failure with "Documents export error!"; the picker
// closes in both cases. Leaving the picker with its Cancel button tells the delegate nothing.
// The device link's picture confirm screen files received pictures with it.
#pragma once

#include <QPointer>
#include <QSize>

#include "album/edit/AlbumSelectDelegate.h"
#include "platform/ui/NavigationController.h"
#include "share/container/ImageExporter.h"

class DocPhotoAlbumExporter : public ImageExporter, public AlbumSelectDelegate {
    Q_OBJECT
public:
    static constexpr char kFailureText[] = "Documents export error!";

    using ImageExporter::ImageExporter;

    static bool checkSupport() { return true; }
    static QImage icon();
    static QString description();

    void beginWithView(platform::View* view) override;
    QImage exporterIcon() const override { return icon(); }
    QString exporterDescription() const override { return description(); }

    // The picture's full size when it was decoded smaller (within COImage::originDecodeBox()); the
    // filed photo takes its size from it. Unset: the picture is the photo at full size.
    void setFullSize(const QSize& size) { m_fullSize = size; }

    bool isNeedShowPhoto() override { return false; }
    void albumSelectedWithController(const std::shared_ptr<AlbumFolderDO>& album,
                                     AlbumSelectController* controller) override;
    // Closes the picker.
    void close();

    // The navigation controller holding the picker while it is shown.
    platform::NavigationController* exporterController() const { return m_exporterController; }

private:
    QPointer<platform::NavigationController> m_exporterController;
    QSize m_fullSize;
};
