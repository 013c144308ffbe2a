#include "shell/image/COImage.h"

#include <QFileInfo>
#include <QThreadPool>

#include <cmath>
#include <functional>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/NestedWait.h"
#include "platform/core/Worker.h"
#include "platform/ui/Window.h"
#include "shell/handover/CallFromUrlUtil.h"
#include "shell/image/ImageFiles.h"
#include "shell/image/ImageFit.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/PublicFileManager.h"

namespace {

constexpr qreal kIconBox = 100;
// Passed for both coordinates when the working rendition must carry no position.
constexpr double kNoLocation = AlbumPhotoDO::kNoLocationValue;

struct Location {
    double latitude = kNoLocation;
    double longitude = kNoLocation;
};

// The renditions a worker makes; the photo stores them once the worker is done, so no picture
// is shared between threads while one of them writes it.
struct Renditions {
    QImage working;
    QImage preview;
    QImage icon;
};

struct RenditionFiles {
    QString working;
    QString preview;
    QString icon;
};

// Cuts a side to a whole and then an even number of pixels.
int wholeEven(qreal side) {
    return static_cast<int>(side) / 2 * 2;
}

// A fractional canvas side becomes the whole pixels that cover it.
int wholeCovering(qreal side) {
    return static_cast<int>(std::ceil(side - 1e-3));
}

QSizeF applicationFrameSize() {
    if (const platform::Window* window = platform::Window::keyWindow()) {
        return window->applicationFrame().size();
    }
    return {platform::Window::kScreenWidth,
            platform::Window::kScreenHeight - platform::Window::kStatusBarHeight};
}

qreal photoSizeLimit() {
    return static_cast<qreal>(
        PubDataObjectCache::sharedPubDataObjectCache().settingDO()->photoSizePixel());
}

QImage scaledOnBlack(const QImage& image, int width, int height) {
    return straightenAndScaleImageWithRect(image, QRectF(0, 0, width, height), 1.0);
}

QImage makePreview(const QImage& working, const QSizeF& frame) {
    const QSizeF fit = AspectFitImageToSize(working, frame.width(), frame.height());
    return scaledOnBlack(working, wholeEven(fit.width()), wholeEven(fit.height()));
}

QImage makeIcon(const QImage& preview) {
    const QSizeF fit = AspectFullImageToSize(preview, kIconBox, kIconBox);
    return scaledOnBlack(preview, wholeEven(fit.width()), wholeEven(fit.height()));
}

// What storing a working rendition makes: a missing preview and icon, or new ones once the
// photo was changed. Pure, so workers use it too.
Renditions remakeFromWorking(const QImage& working, Renditions current, bool changed,
                             const QSizeF& frame) {
    current.working = working;
    if (working.isNull()) {
        return current;
    }
    if (current.preview.isNull() || changed) {
        current.preview = makePreview(working, frame);
    }
    if (current.icon.isNull() || changed) {
        current.icon = makeIcon(current.preview);
    }
    return current;
}

// The origin fitted into the size limit when it exceeds it, on a canvas one pixel larger on
// each side. originSize is the imported photo's size, which a scaled decode may have shrunk.
QImage makeWorking(const QImage& origin, const QSizeF& originSize, qreal limit) {
    QSizeF size = originSize;
    if (limit < size.width() || limit < size.height()) {
        size = AspectFitSizeToSize(size, QSizeF(limit, limit));
    }
    return scaledOnBlack(origin, wholeCovering(size.width() + 1), wholeCovering(size.height() + 1));
}

bool writeRenditions(const Renditions& renditions, const RenditionFiles& files,
                     const Location& location) {
    bool ok = true;
    auto write = [&ok](const QImage& image, const QString& path, auto&& save) {
        if (image.isNull()) {
            return;
        }
        if (path.isEmpty()) {
            platform::log(QStringLiteral("Error: a photo without a record has no file to write"));
            ok = false;
            return;
        }
        if (!save(image, path)) {
            ok = false;
        }
    };
    write(renditions.working, files.working, [&location](const QImage& image, const QString& path) {
        return saveImageFileWithFullPathWithLocation(image, path, location.latitude,
                                                     location.longitude);
    });
    write(renditions.preview, files.preview, [](const QImage& image, const QString& path) {
        return saveImageFileWithFullPath(image, path);
    });
    write(renditions.icon, files.icon, [](const QImage& image, const QString& path) {
        return saveImageFileWithFullPath(image, path);
    });
    return ok;
}

// The working rendition carries a position only for a stored record with a real one: a
// hand-over or a record without position texts must not claim 0 N 0 E.
Location workingLocation(const std::shared_ptr<AlbumPhotoDO>& photo) {
    if (CallFromUrlUtil::isCalledFromOtherApp() || !photo || !photo->hasLocation()) {
        return {};
    }
    return {*AlbumPhotoDO::coordinateValue(photo->platitude()),
            *AlbumPhotoDO::coordinateValue(photo->plongitude())};
}

// The threads that decode photos and make their renditions. They stay for the application's
// life: a thread per photo paid its start, and its fresh malloc arena faulted the large
// pictures' memory in again. Two, so a photo filed while another is made (events are served
// meanwhile) need not wait for it; a third waits for one of them. At quit a job still running
// is waited for before the application object goes, rather than let it outlive what it uses.
class RenditionThreads : public QThreadPool {
public:
    RenditionThreads() {
        // Made first, so it is gone only after this pool: the jobs' smooth scaling runs on it.
        (void)QThreadPool::globalInstance();
        setObjectName(QStringLiteral("Renditions"));
        setMaxThreadCount(2);
        setExpiryTimeout(-1);
        platform::Worker::joinAtQuit(this);
    }
};

QThreadPool& renditionThreads() {
    static RenditionThreads threads;
    return threads;
}

// Runs job on a worker while this thread keeps serving events; returns once the job is done,
// also when it was done before the wait began.
bool runAndWait(std::function<void()> job) {
    auto wait = std::make_shared<platform::NestedWait>();
    renditionThreads().start([wait, job = std::move(job)] {
        job();
        wait->finish();
    });
    wait->wait();
    if (!wait->isFinished()) {
        platform::log(QStringLiteral("Error: the application quit while a photo was being made"));
    }
    return wait->isFinished();
}

}  // namespace

std::shared_ptr<COImage> COImage::create() {
    return std::shared_ptr<COImage>(new COImage());
}

std::shared_ptr<COImage> COImage::createFromOperationImage() {
    const QImage picture = CallFromUrlUtil::getOperationImage();
    if (picture.isNull()) {
        platform::log(QStringLiteral("Error: the pasteboard holds no picture to edit"));
        return nullptr;
    }
    std::shared_ptr<COImage> photo = create();
    photo->setOriginImage(picture);
    if (!photo->resizeAndSaveOriginImage()) {
        platform::log(QStringLiteral("Error: the handed-over picture could not be written"));
        return nullptr;
    }
    return photo;
}

COImage::~COImage() = default;

void COImage::setOriginImage(const QImage& originImage) {
    m_originImage = originImage;
    m_originSize = originImage.size();
}

void COImage::setOriginImage(const QImage& decoded, const QSizeF& fullSize) {
    m_originImage = decoded;
    m_originSize = fullSize;
}

QSize COImage::originDecodeBox() {
    // The working rendition is at most limit + 1 pixels on its long side; no need to decode more.
    const int needed = static_cast<int>(photoSizeLimit()) + 1;
    return {needed, needed};
}

bool COImage::setOriginImageWithFile(const QString& path) {
    const QSize needed = originDecodeBox();
    // Decoded on a worker: a large photo takes longer than a frame.
    const auto keepAlive = shared_from_this();
    auto loaded = std::make_shared<ScaledImage>();
    if (!runAndWait([=] { *loaded = loadImageScaledToFit(path, needed); })) {
        return false;
    }
    if (loaded->image.isNull()) {
        platform::log(QStringLiteral("Error: no picture in %1").arg(path));
        return false;
    }
    m_originImage = std::move(loaded->image);
    m_originSize = loaded->fullSize;
    return true;
}

void COImage::setModifyImage(const QImage& modifyImage) {
    const Renditions made =
        remakeFromWorking(modifyImage, {m_modifyImage, m_previewImage, m_iconImage},
                          m_imageHaveChanged, applicationFrameSize());
    m_modifyImage = made.working;
    m_previewImage = made.preview;
    m_iconImage = made.icon;
}

QString COImage::getOriginImageFilePath() const {
    if (CallFromUrlUtil::isCalledFromOtherApp()) {
        return CallFromUrlUtil::getTempFilePath(QStringLiteral("origin.jpg"));
    }
    return m_photo ? m_photo->getOriginImagePath() : QString();
}

QString COImage::getModifyImageFilePath() const {
    if (CallFromUrlUtil::isCalledFromOtherApp()) {
        return CallFromUrlUtil::getTempFilePath(QStringLiteral("modify.jpg"));
    }
    return m_photo ? m_photo->getModifyImagePath() : QString();
}

QString COImage::getPreviewImageFilePath() const {
    if (CallFromUrlUtil::isCalledFromOtherApp()) {
        return CallFromUrlUtil::getTempFilePath(QStringLiteral("preview.jpg"));
    }
    return m_photo ? m_photo->getPreviewImagePath() : QString();
}

QString COImage::getIconImageFilePath() const {
    if (CallFromUrlUtil::isCalledFromOtherApp()) {
        return CallFromUrlUtil::getTempFilePath(QStringLiteral("icon.jpg"));
    }
    return m_photo ? m_photo->getIconImagePath() : QString();
}

bool COImage::resizeAndSaveOriginImage() {
    if (!m_modifyImage.isNull()) {
        return true;
    }
    if (m_originImage.isNull()) {
        platform::log(QStringLiteral("Error: a photo without an origin cannot be made"));
        return false;
    }
    // Everything the worker needs is read here, on the main thread.
    const RenditionFiles files{getModifyImageFilePath(), getPreviewImageFilePath(),
                               getIconImageFilePath()};
    const Location location = workingLocation(m_photo);
    const Renditions current{{}, m_previewImage, m_iconImage};
    const bool changed = m_imageHaveChanged;
    const QSizeF frame = applicationFrameSize();
    const qreal limit = photoSizeLimit();
    const QImage origin = m_originImage;
    const QSizeF originSize = m_originSize;
    // Events served during the wait may drop the caller's reference.
    const auto keepAlive = shared_from_this();

    auto made = std::make_shared<Renditions>();
    auto written = std::make_shared<bool>(false);
    const bool done = runAndWait([=] {
        *made = remakeFromWorking(makeWorking(origin, originSize, limit), current, changed, frame);
        *written = writeRenditions(*made, files, location);
    });
    if (!done) {
        return false;
    }
    m_modifyImage = made->working;
    m_previewImage = made->preview;
    m_iconImage = made->icon;
    m_originImage = QImage();
    return *written;
}

QImage COImage::loadModifyImage() {
    if (m_modifyImage.isNull()) {
        const QImage image = loadImageFromDocWithFullPath(getModifyImageFilePath());
        setModifyImage(image);
        m_modifyImageSize = image.size();
    }
    return m_modifyImage;
}

void COImage::loadModifyImageWithTimer() {
    if (!m_modifyImage.isNull()) {
        return;
    }
    const QString path = getModifyImageFilePath();
    const Renditions current{{}, m_previewImage, m_iconImage};
    const bool changed = m_imageHaveChanged;
    const QSizeF frame = applicationFrameSize();
    const auto keepAlive = shared_from_this();
    auto made = std::make_shared<Renditions>(current);
    if (!runAndWait([=] {
            *made = remakeFromWorking(loadImageFromDocWithFullPath(path), current, changed, frame);
        })) {
        return;
    }
    if (m_modifyImage.isNull()) {
        m_modifyImage = made->working;
        m_previewImage = made->preview;
        m_iconImage = made->icon;
    }
}

QImage COImage::loadPreviewImage() {
    m_previewLoader.stop();
    if (m_previewImage.isNull()) {
        m_previewImage = loadImageFromDocWithFullPath(getPreviewImageFilePath());
    }
    return m_previewImage;
}

QImage COImage::loadIconImage() {
    m_iconLoader.stop();
    if (m_iconImage.isNull()) {
        m_iconImage = loadImageFromDocWithFullPath(getIconImageFilePath());
    }
    return m_iconImage;
}

void COImage::loadIconImageWithTimer() {
    const QString path = getIconImageFilePath();
    // Without a file name nothing can ever appear.
    if (loadingIconImage() || !m_iconImage.isNull() || path.isEmpty()) {
        return;
    }
    m_iconLoader.start(path, m_loaderTimeLimit, [self = shared_from_this()](const QImage& icon) {
        self->iconImageDidLoaded(icon);
    });
}

void COImage::loadPreviewImageWithTimer() {
    const QString path = getPreviewImageFilePath();
    if (loadingPreviewImage() || !m_previewImage.isNull() || path.isEmpty()) {
        return;
    }
    m_previewLoader.start(path, m_loaderTimeLimit,
                          [self = shared_from_this()](const QImage& preview) {
                              self->previewImageDidLoaded(preview);
                          });
}

void COImage::iconImageDidLoaded(const QImage& icon) {
    if (icon.isNull()) {
        return;  // the loader gave up and said so
    }
    if (m_iconImage.isNull()) {
        m_iconImage = icon;
    }
    if (COImageDelegate* delegate = m_delegate.get()) {
        delegate->COImageDidLoadedIconPhoto(shared_from_this());
    }
}

void COImage::previewImageDidLoaded(const QImage& preview) {
    if (preview.isNull()) {
        return;
    }
    if (m_previewImage.isNull()) {
        m_previewImage = preview;
    }
    if (COImageDelegate* delegate = m_delegate.get()) {
        delegate->COImageDidLoadedPreviewPhoto(shared_from_this());
    }
}

bool COImage::saveImageToDoc() {
    return writeRenditions(
        {m_modifyImage, m_previewImage, m_iconImage},
        {getModifyImageFilePath(), getPreviewImageFilePath(), getIconImageFilePath()},
        workingLocation(m_photo));
}

bool COImage::saveAllImageInBack() {
    return saveImageToDoc();
}

void COImage::removeModifyImage() {
    m_modifyImage = QImage();
}

void COImage::removePreviewImage() {
    m_previewLoader.stop();
    m_previewImage = QImage();
}

void COImage::removeIconImage() {
    if (loadingIconImage()) {
        return;
    }
    m_iconLoader.stop();
    m_iconImage = QImage();
}

void COImage::deleteAllImageFromDocument() {
    if (!m_photo) {
        return;
    }
    // Always the record's files, also while serving another application.
    const QString paths[] = {m_photo->getOriginImagePath(), m_photo->getModifyImagePath(),
                             m_photo->getPreviewImagePath(), m_photo->getIconImagePath()};
    PublicFileManager files;
    for (const QString& path : paths) {
        if (QFileInfo::exists(path)) {
            (void)files.removeItemInsideFolder(path, PublicFileManager::rootPath());
        }
    }
}
