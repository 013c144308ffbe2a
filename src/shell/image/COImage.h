// COImage: one photo as the application shows and edits it. It holds up to four renditions
// (origin as imported, working, screen-size preview, icon), the stored photo record whose paths
// name the rendition files, and an edited flag. It makes the smaller renditions from the working
// one, writes them as JPEG files, loads them back and deletes them.
//
// Always held by std::shared_ptr (create()); a background loader keeps its photo alive until it
// ends. Main thread only: workers never touch the object, they hand their results back.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <memory>

#include "platform/core/DelegatePointer.h"
#include "shell/image/COImageDelegate.h"
#include "shell/image/RenditionLoader.h"

class AlbumPhotoDO;

class COImage : public std::enable_shared_from_this<COImage> {
public:
    // How long a background loader waits for its file to appear before giving up.
    static constexpr std::chrono::milliseconds kDefaultLoaderTimeLimit{10'000};

    static std::shared_ptr<COImage> create();
    // A photo made from the picture another application handed over on the pasteboard, with its
    // renditions written (to the hand-over folder while a hand-over runs); nullptr (nothing
    // written) when the pasteboard holds no picture, so the caller refuses the hand-over instead
    // of opening the editor on a photo without renditions.
    static std::shared_ptr<COImage> createFromOperationImage();
    ~COImage();
    COImage(const COImage&) = delete;
    COImage& operator=(const COImage&) = delete;

    QImage originImage() const { return m_originImage; }
    void setOriginImage(const QImage& originImage);
    // An origin decoded smaller than the imported photo (within originDecodeBox()), with the
    // photo's full size, from which the working rendition's size is taken.
    void setOriginImage(const QImage& decoded, const QSizeF& fullSize);
    // The largest origin the working rendition is made from: a photo decoded to fit in it loses
    // nothing the renditions keep.
    [[nodiscard]] static QSize originDecodeBox();
    // The imported photo from a file, decoded only as large as the working rendition needs, so a
    // large photo is never decoded at full size only to be shrunk. Decoded on a worker while this
    // thread keeps serving events. False when it is no picture.
    [[nodiscard]] bool setOriginImageWithFile(const QString& path);
    QImage modifyImage() const { return m_modifyImage; }
    // Stores the working rendition; a non-null one remakes a missing (or, once the photo was
    // changed, every) preview and icon.
    void setModifyImage(const QImage& modifyImage);
    QImage previewImage() const { return m_previewImage; }
    void setPreviewImage(const QImage& previewImage) { m_previewImage = previewImage; }
    QImage iconImage() const { return m_iconImage; }
    void setIconImage(const QImage& iconImage) { m_iconImage = iconImage; }
    std::shared_ptr<AlbumPhotoDO> photo() const { return m_photo; }
    void setPhoto(std::shared_ptr<AlbumPhotoDO> photo) { m_photo = std::move(photo); }
    bool imageHaveChanged() const { return m_imageHaveChanged; }
    void setImageHaveChanged(bool imageHaveChanged) { m_imageHaveChanged = imageHaveChanged; }
    COImageDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(COImageDelegate* delegate) { m_delegate.reset(delegate); }
    QSizeF modifyImageSize() const { return m_modifyImageSize; }
    void setModifyImageSize(const QSizeF& modifyImageSize) { m_modifyImageSize = modifyImageSize; }
    // A background loader runs (either of them, or the one named).
    bool loadingImage() const { return loadingIconImage() || loadingPreviewImage(); }
    bool loadingIconImage() const { return m_iconLoader.isRunning(); }
    bool loadingPreviewImage() const { return m_previewLoader.isRunning(); }
    void setLoaderTimeLimit(std::chrono::milliseconds limit) { m_loaderTimeLimit = limit; }

    // Rendition files: in the hand-over folder while serving another application, else the
    // record's paths; empty with neither.
    QString getOriginImageFilePath() const;
    QString getModifyImageFilePath() const;
    QString getPreviewImageFilePath() const;
    QString getIconImageFilePath() const;

    // Turns the origin into the working rendition (with preview and icon) on a worker and writes
    // them, serving events meanwhile. True when written, or when a working rendition already
    // existed (then nothing happens); false without an origin, file paths or on a write error.
    [[nodiscard]] bool resizeAndSaveOriginImage();

    QImage loadModifyImage();
    void loadModifyImageWithTimer();
    QImage loadPreviewImage();
    QImage loadIconImage();
    void loadIconImageWithTimer();
    void loadPreviewImageWithTimer();

    // Writes the working rendition (with GPS tags when the record has a real position), preview
    // and icon, each when present. False when a present rendition could not be written.
    [[nodiscard]] bool saveImageToDoc();
    [[nodiscard]] bool saveAllImageInBack();

    void removeModifyImage();
    void removePreviewImage();
    void removeIconImage();
    // Deletes the record's rendition files; paths outside the photo library are refused.
    void deleteAllImageFromDocument();

private:
    COImage() = default;
    void iconImageDidLoaded(const QImage& icon);
    void previewImageDidLoaded(const QImage& preview);

    QImage m_modifyImage;
    QImage m_originImage;
    QSizeF m_originSize;  // the imported photo's size, also when decoded smaller
    QImage m_previewImage;
    QImage m_iconImage;
    platform::DelegatePointer<COImageDelegate> m_delegate;
    bool m_imageHaveChanged = false;
    RenditionLoader m_iconLoader;
    RenditionLoader m_previewLoader;
    std::shared_ptr<AlbumPhotoDO> m_photo;
    QSizeF m_modifyImageSize;
    std::chrono::milliseconds m_loaderTimeLimit = kDefaultLoaderTimeLimit;
};
