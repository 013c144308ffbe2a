/*
 * Feeds the scene tool's page view with one page per scene of the current category, plus a final
 * download page. Page sizes come from the pixel sizes stored with each scene, so no picture is
 * decoded just to lay pages out. Each page view is reused or created, emptied, tagged with its
 * index and filled. pageParts later finds the page's views by the same tag offsets. A picture that
 * fails to decode is reported through the unreadable-scene handler on a later event-loop pass.
 */
#include "factory/scene/FacScenePageSource.h"

#include <QPointer>
#include <QTimer>

#include "factory/scene/SceneLayout.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PgvScrollView.h"
#include "shell/image/ImageFiles.h"
#include "shell/storage/SandboxPaths.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// The download page's picture and caption.
constexpr QRectF kDownloadPicture{100, 107, 79, 65};
// The caption starts 45 points below the picture's top, so it overlaps the lower 20 points of the
// 65-point picture.
constexpr QRectF kDownloadCaption{100, 107 + 45, 79, 21};
constexpr qreal kDownloadCaptionSize = 12;

}  // namespace

FacScenePageSource::FacScenePageSource(QObject* parent) : QObject(parent) {}

// An index equal to the scene count is the download page, so it and any index outside the list
// give nullptr.
std::shared_ptr<FacSceneImageDO> FacScenePageSource::sceneAt(int index) const {
    return index >= 0 && index < m_scenes.size() ? m_scenes[index] : nullptr;
}

// Matches by the shared pointer itself and removes only the first match.
bool FacScenePageSource::removeScene(const std::shared_ptr<FacSceneImageDO>& scene) {
    return m_scenes.removeOne(scene);
}

// Tags are offset by the page index, so the parts of page n are found only under page n's own
// numbers. qobject_cast yields null when a tagged view is not an ImageView.
FacScenePageSource::PageParts FacScenePageSource::pageParts(PgvScrollView* pages, int index) {
    PageParts parts;
    parts.page = pages ? pages->pageViewAtIndex(index) : nullptr;
    if (parts.page != nullptr) {
        parts.scene = qobject_cast<ImageView*>(parts.page->viewWithTag(index + kSceneTag));
        parts.placeholder =
            qobject_cast<ImageView*>(parts.page->viewWithTag(index + kPlaceholderTag));
        parts.flattened = qobject_cast<ImageView*>(parts.page->viewWithTag(index + kFlattenedTag));
    }
    return parts;
}

// One page per scene, plus the download page at index sceneCount().
int FacScenePageSource::numberOfPagesInPageScrollView(PageScrollView*) {
    return sceneCount() + 1;
}

// Scene pages take their size from the stored pixel size; the download page has a fixed size.
std::optional<QSizeF> FacScenePageSource::pageScrollViewSizeForPageAtIndex(PageScrollView*,
                                                                           int index) {
    if (const auto scene = sceneAt(index)) {
        return SceneLayout::pageSize(scene->pixelSize());
    }
    return SceneLayout::kDownloadPageSize;
}

View* FacScenePageSource::pageScrollViewViewForPageAtIndex(PageScrollView* pageView, int index) {
    View* page = pageView->dequeueReusablePage();
    if (page == nullptr) {
        page = new View;
    }
    // A reused page still holds its earlier subviews. The list is copied because removing each
    // subview changes the page's own list.
    for (View* subview : QList<View*>(page->subviews())) {
        subview->removeFromSuperview();
        subview->deleteLater();
    }
    page->setTag(index + kPageTag);
    // Clipping keeps the scene picture inside the page when it is enlarged over it.
    page->setClipsToBounds(true);
    if (const std::shared_ptr<FacSceneImageDO> scene = sceneAt(index)) {
        fillScenePage(page, index, scene);
    } else {
        fillDownloadPage(page);
    }
    return page;
}

void FacScenePageSource::fillScenePage(View* page, int index,
                                       const std::shared_ptr<FacSceneImageDO>& scene) {
    page->setBackgroundColor(Qt::transparent);
    const QRectF pictureFrame(QPointF(0, 0), SceneLayout::pageSize(scene->pixelSize()));
    auto* picture = new ImageView(pictureFrame);
    const QString path = scene->sceneImagePath();
    // Downloaded scenes go through the download loader; other paths are read directly with QImage.
    const QImage decoded =
        SandboxPaths::isDownloadedFile(path) ? loadDownloadedPicture(path) : QImage(path);
    if (decoded.isNull()) {
        // Its header read well but the picture does not: it leaves the list after this pass.
        const QPointer<FacScenePageSource> self(this);
        // Deferred because the handler reloads the page view, which must not happen while the page
        // view is still asking for this page. The QPointer and the context object drop the call if
        // this object is gone.
        QTimer::singleShot(0, this, [self, scene] {
            if (self && self->m_unreadable) {
                self->m_unreadable(scene);
            }
        });
    }
    // A null picture still gets its view and tag, so the page keeps its layout until the list is
    // reloaded without the scene.
    picture->setImage(decoded);
    picture->setTag(index + kSceneTag);
    page->addSubview(picture);

    // The placeholder fills the scene's window, placed on the page from the window's rectangle in
    // picture pixels.
    auto* placeholder = new ImageView(
        SceneLayout::windowFrame(pictureFrame, scene->pixelSize(), scene->defaultImageRect()));
    placeholder->setTag(index + kPlaceholderTag);
    placeholder->setBackgroundColor(QColor::fromRgbF(0.38F, 0.38F, 0.38F));
    placeholder->setImage(m_placeholderArt);
    const QSizeF art = m_placeholderArt.deviceIndependentSize();
    const bool smaller =
        placeholder->frame().width() < art.width() || placeholder->frame().height() < art.height();
    // The art shrinks to fit only when the window is smaller on either side. For example, art of
    // 100 by 80 in a window of 90 by 120 is fitted; otherwise it is centred at its own size.
    placeholder->setContentMode(smaller ? ContentMode::ScaleAspectFit : ContentMode::Center);
    // Placed under the picture, so it shows only through the picture's transparent window.
    page->insertSubviewBelowSubview(placeholder, picture);
}

void FacScenePageSource::fillDownloadPage(View* page) {
    page->setBackgroundColor(QColor(166, 166, 166));
    auto* picture = new ImageView(kDownloadPicture);
    picture->setImage(PublicStyleManager::sharedPublicStyleManager().getStyledImage(
        QStringLiteral("fa_dxzb_btn")));
    page->addSubview(picture);
    auto* caption = new Label(kDownloadCaption);
    caption->setText(localizedString(QStringLiteral("DownloadNow")));
    caption->setFont(Font::boldSystemFontOfSize(kDownloadCaptionSize));
    caption->setTextColor(QColor::fromRgbF(0.1F, 0.1F, 0.1F));
    caption->setBackgroundColor(Qt::transparent);
    caption->setTextAlignment(TextAlignment::Center);
    page->addSubview(caption);
}
