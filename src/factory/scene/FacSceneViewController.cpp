/*
 * Runs the scene tool screen: it picks a category of scenes, pages through them, places the
 * working photo inside a chosen scene, previews the result and applies it. m_state moves through
 * Choosing, Editing and Previewing; the Reselect and Preview buttons act by state, and the
 * category row acts only while Choosing. Opening a scene builds a FacSceneView holding the photo
 * inside a content view placed on the scene's page, under the scene picture, and zooms the page
 * up. Preview flattens the content view into a tagged image on the page. Apply composites that
 * image into the scene picture and stores it as the working image.
 */
#include "factory/scene/FacSceneViewController.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "download/face/RpkDownloadUtil.h"
#include "factory/editor/FacImageView.h"
#include "factory/scene/FacSceneFallAnimation.h"
#include "factory/scene/FacSceneFlattener.h"
#include "factory/scene/FacSceneView.h"
#include "factory/scene/SceneLayout.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PgvScrollView.h"
#include "platform/ui/ScrollView.h"
#include "shell/image/COImage.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// Seconds for the scene zoom, the delay before fades, the fades themselves, and the arrow fades.
constexpr double kZoomSeconds = 1.0;
constexpr double kFadeDelaySeconds = 0.5;
constexpr double kFadeSeconds = 0.5;
constexpr double kArrowSeconds = 0.3;

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

}  // namespace

// The page source and the fall animation are owned through QObject parenting.
FacSceneViewController::FacSceneViewController(QObject* parent)
    : FactorySubViewController(parent),
      m_pageSource(new FacScenePageSource(this)),
      m_fall(new FacSceneFallAnimation(this)) {
    // The handler runs on a later event-loop pass, so the controller may be gone by then.
    const QPointer<FacSceneViewController> self(this);
    m_pageSource->setUnreadableSceneHandler([self](const std::shared_ptr<FacSceneImageDO>& scene) {
        if (self) {
            self->dropUnreadableScene(scene);
        }
    });
}

FacSceneViewController::~FacSceneViewController() = default;

// --- Opening the screen ---

void FacSceneViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    // Taps on a scene page open it until a scene is being edited.
    m_shouldTouchUpInside = true;
    setShowResetButton(false);
    setShowCompareButton(false);
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(QStringLiteral("SceneControllerTitle")));
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    buildControls();

    m_ttSceneScrollView = new PgvScrollView(m_controls.chooseView->bounds());
    m_ttSceneScrollView->setBackgroundColor(Qt::transparent);
    m_pageSource->setPlaceholderArt(styled(QStringLiteral("FacScene/fac_scene_default")));
    // The data source must be set before loadSceneData, which reloads the pages.
    m_ttSceneScrollView->setDataSource(m_pageSource);
    m_ttSceneScrollView->setDelegate(this);
    m_controls.chooseView->insertSubviewAtIndex(m_ttSceneScrollView, 0);
    // Starts on category 0, the card scenes.
    loadSceneData(0);
    showBackground();
    // The choose view goes behind everything else in the root view, so the top bar and controls
    // lie over it.
    view()->sendSubviewToBack(m_controls.chooseView);
}

Button* FacSceneViewController::categoryButton(int sceneType) const {
    return m_controls.categoryButton(sceneType);
}

void FacSceneViewController::buildControls() {
    m_controls.build(this, view());
    setBottomView(m_controls.sceneBottomView);
}

void FacSceneViewController::setCategoryButtons(int sceneType) {
    m_controls.setCategoryButtons(sceneType);
}

// --- Categories and pages ---

void FacSceneViewController::loadSceneData(int sceneType) {
    // Loads with the current page kept, then moves to the first page.
    reloadSceneDataWithoutChangeIndex(sceneType);
    m_ttSceneScrollView->setCenterPageIndex(0);
    updatePageText(0);
    updateArrows(0, false);
}

void FacSceneViewController::reloadSceneDataWithoutChangeIndex(int sceneType) {
    m_pageSource->setScenes(FacSceneCatalogue::scenes(sceneType));
    m_sceneType = sceneType;
    m_numberOfScene = m_pageSource->sceneCount();
    // The fall must start before reloadData, so that play snapshots the old pages.
    showSceneViewAnimate();
    // The list may have shrunk under the page kept: the last page left is the download page.
    const int index = std::clamp(m_ttSceneScrollView->centerPageIndex(), 0, m_numberOfScene);
    m_ttSceneScrollView->setCenterPageIndex(index);
    updatePageText(index);
    updateArrows(index, false);
    m_ttSceneScrollView->reloadData();
    m_ttSceneScrollView->setCenterPageIndex(index);
}

void FacSceneViewController::clickBottomButton(int sceneType) {
    // The category row does nothing while a scene is open or being previewed.
    if (m_state != SceneState::Choosing) {
        return;
    }
    loadSceneData(sceneType);
    setCategoryButtons(sceneType);
}

void FacSceneViewController::updatePageText(int index) {
    if (!m_controls.pageLabel) {
        return;
    }
    // With 5 scenes, index 0 shows "1 / 5", and index 5, the download page, shows the arrow.
    m_controls.pageLabel->setText(
        index >= m_numberOfScene ? QStringLiteral("↓")
                                 : QStringLiteral("%1 / %2").arg(index + 1).arg(m_numberOfScene));
}

void FacSceneViewController::updateArrows(int index, bool animated) {
    // Back arrows are hidden on the first page and forward arrows on the download page; both are
    // shown on any page between.
    const qreal back = index <= 0 ? 0 : 1;
    const qreal forward = index >= m_numberOfScene ? 0 : 1;
    const QPointer<FacSceneViewController> self(this);
    const auto change = [self, back, forward] {
        if (!self) {
            return;
        }
        for (Button* button :
             {self->m_controls.pageLeftButton.data(), self->m_controls.firstPageButton.data()}) {
            button->setAlpha(back);
        }
        for (Button* button :
             {self->m_controls.pageRightButton.data(), self->m_controls.lastPageButton.data()}) {
            button->setAlpha(forward);
        }
    };
    if (animated) {
        Animation::animate(kArrowSeconds, change);
    } else {
        change();
    }
}

void FacSceneViewController::scrollToFirstPage() {
    if (m_ttSceneScrollView->centerPageIndex() > 0) {
        m_ttSceneScrollView->setCenterPageIndex(0);
        // Setting the page directly does not go through a swipe, so the page label and arrows are
        // updated here the same way.
        pageScrollViewDidChangeToPage(m_ttSceneScrollView, 0);
    }
}

void FacSceneViewController::scrollToLeft() {
    const int index = m_ttSceneScrollView->centerPageIndex();
    if (index > 0) {
        m_ttSceneScrollView->setCenterPageIndex(index - 1);
        pageScrollViewDidChangeToPage(m_ttSceneScrollView, index - 1);
    }
}

void FacSceneViewController::scrollToRight() {
    const int index = m_ttSceneScrollView->centerPageIndex();
    // Forward paging stops at the download page, index m_numberOfScene.
    if (index < m_numberOfScene) {
        m_ttSceneScrollView->setCenterPageIndex(index + 1);
        pageScrollViewDidChangeToPage(m_ttSceneScrollView, index + 1);
    }
}

void FacSceneViewController::scrollToLastPage() {
    m_ttSceneScrollView->setCenterPageIndex(m_numberOfScene);
    pageScrollViewDidChangeToPage(m_ttSceneScrollView, m_numberOfScene);
}

std::shared_ptr<FacSceneImageDO> FacSceneViewController::getCurrentImageDOById(int index) const {
    return m_pageSource->sceneAt(index);
}

// A scene already removed is ignored, so a second report of the same scene changes nothing.
void FacSceneViewController::dropUnreadableScene(const std::shared_ptr<FacSceneImageDO>& scene) {
    if (!m_pageSource->removeScene(scene)) {
        return;
    }
    platform::log(QStringLiteral("Scene left out (its picture cannot be read): %1")
                      .arg(scene->sceneImagePath()));
    m_numberOfScene = m_pageSource->sceneCount();
    // The centre is clamped because the list has just shrunk; the download page may now be the
    // last page.
    const int index = std::clamp(m_ttSceneScrollView->centerPageIndex(), 0, m_numberOfScene);
    updatePageText(index);
    updateArrows(index, false);
    m_ttSceneScrollView->reloadData();
    m_ttSceneScrollView->setCenterPageIndex(index);
}

void FacSceneViewController::pageScrollViewDidChangeToPage(PageScrollView*, int index) {
    updatePageText(index);
    updateArrows(index, true);
}

void FacSceneViewController::pageScrollViewTouchEnded(PageScrollView* pageView) {
    const int index = pageView->centerPageIndex();
    // The download page opens the download dialog even while scene taps are off; other pages open
    // their scene only while taps are allowed.
    if (index >= m_numberOfScene) {
        openDownloads();
    } else if (m_shouldTouchUpInside) {
        // setScene takes a tag, which it turns back into the index by subtracting kSetSceneTag.
        setScene(index + kSetSceneTag);
    }
}

void FacSceneViewController::clickSceneButton() {
    pageScrollViewTouchEnded(m_ttSceneScrollView);
}

void FacSceneViewController::openDownloads() {
    RpkDownloadUtil::showDownloadBatchViewFromControllerWithType(
        this, FacSceneCatalogue::getResType(m_sceneType));
}

// Reloads the same category with the page kept, so scenes just downloaded appear.
void FacSceneViewController::resourceBatchControllerDidDismiss() {
    reloadSceneDataWithoutChangeIndex(m_sceneType);
}

// --- The falling animation of a category load ---

void FacSceneViewController::showSceneViewAnimate() {
    // The content view may be null before any scene was opened; play hides it only when it is
    // there.
    m_fall->play(m_controls.chooseView, m_ttSceneScrollView, m_contentView);
}

void FacSceneViewController::fallAnimationStop() {
    m_fall->stop();
}

// --- Opening a scene ---

FacSceneViewController::PageParts FacSceneViewController::pageParts(int index) const {
    return FacScenePageSource::pageParts(m_ttSceneScrollView, index);
}

void FacSceneViewController::setScene(int tag) {
    const int index = tag - kSetSceneTag;
    const std::shared_ptr<FacSceneImageDO> scene = getCurrentImageDOById(index);
    const PageParts parts = pageParts(index);
    // A page that is not loaded, or one without its picture or placeholder, cannot hold the photo,
    // so nothing changes.
    if (!scene || !image() || parts.page == nullptr || parts.scene == nullptr ||
        parts.placeholder == nullptr) {
        return;
    }
    // Opening a scene marks the image as changed and enables Save; returning to the chooser undoes
    // both.
    image()->setImageHaveChanged(true);
    enableSaveButton();
    // Views from a scene opened earlier are removed and deleted.
    for (View* old : {static_cast<View*>(m_sceneView.data()), m_contentView.data()}) {
        if (old) {
            old->removeFromSuperview();
            old->deleteLater();
        }
    }

    m_sceneView = new FacSceneView(view()->bounds());
    m_contentView = new View(view()->frame());
    m_sceneView->setDelegate(this);
    // The new view's starting transform is kept and applied again once the view has its page
    // frame.
    m_firstTransform = m_sceneView->viewTransform();
    const QImage working = image()->modifyImage();
    auto* photo = new ImageView(SceneLayout::photoFrame(QSizeF(working.size())));
    photo->setImage(working);
    m_sceneView->setTapSubview(photo);
    m_sceneView->addSubview(photo);
    m_contentView->addSubview(m_sceneView);

    m_currentImageDO = scene;
    // The content view is added to the page and then sent to the back, so the photo lies under the
    // scene picture and shows only through its window.
    parts.page->addSubview(m_contentView);
    m_sceneView->setFrame(parts.page->bounds());
    m_contentView->setFrame(parts.page->bounds());
    m_sceneView->setViewTransform(m_firstTransform);
    parts.page->sendSubviewToBack(m_contentView);
    m_currentSceneIndex = index;
    // The page-size frames of the picture and the placeholder are kept so Preview and the chooser
    // can shrink them back.
    m_currentSceneFrame = parts.scene->frame();
    m_currentDefaultFrame = parts.placeholder->frame();
    // Editing is set before the zoom and the edit bar, which act on the current scene.
    m_state = SceneState::Editing;
    zoomIntoScene();
    showEditBar(kFadeDelaySeconds);
}

void FacSceneViewController::zoomIntoScene() {
    const PageParts parts = pageParts(m_currentSceneIndex);
    if (!m_currentImageDO || parts.scene == nullptr || parts.placeholder == nullptr) {
        return;
    }
    // The picture and placeholder grow together so the window keeps its place over the photo.
    const SceneLayout::ZoomedFrames zoomed =
        SceneLayout::zoomedFrames(parts.page->bounds().size(), m_currentImageDO->defaultImageRect(),
                                  m_currentSceneFrame, m_currentDefaultFrame);
    ImageView* scene = parts.scene;
    ImageView* placeholder = parts.placeholder;
    Animation::animate(kZoomSeconds, [scene, placeholder, zoomed] {
        scene->setFrame(zoomed.scene);
        placeholder->setFrame(zoomed.placeholder);
    });
}

void FacSceneViewController::setPaging(bool on) {
    // Both the outer paging and the page's own scroll view stop, so finger gestures reach the
    // scene view instead.
    m_ttSceneScrollView->pagingScrollView()->setScrollEnabled(on);
    if (ScrollView* holder = m_ttSceneScrollView->zoomViewAtIndex(m_currentSceneIndex)) {
        holder->setScrollEnabled(on);
    }
}

void FacSceneViewController::showEditBar(double delay) {
    // Paging and scene taps stop at once, so no touch during the fade leaves the scene.
    m_shouldTouchUpInside = false;
    setPaging(false);
    const PageParts parts = pageParts(m_currentSceneIndex);
    const QPointer<View> placeholder = parts.placeholder;
    const QPointer<FacSceneViewController> self(this);
    // After the delay, the edit bar and the photo fade in while the placeholder, the category row
    // and the page controls fade out.
    Animation::animate(
        kFadeSeconds,
        [self, placeholder] {
            if (!self) {
                return;
            }
            if (placeholder) {
                placeholder->setAlpha(0);
            }
            self->m_ttSceneScrollView->setBackgroundColor(Qt::transparent);
            if (ImageView* back = self->bottomBackImageView()) {
                back->setAlpha(0);
            }
            self->m_controls.bottomToolBar->setAlpha(1);
            self->m_controls.editDoneButton->setAlpha(1);
            self->m_controls.bottomButtonView->setAlpha(0);
            self->m_controls.pageControlView->setAlpha(0);
            if (self->m_contentView) {
                self->m_contentView->setAlpha(1);
            }
        },
        {}, Animation::Curve::EaseInOut, delay);
    // The edit bar is brought in front of the category row, which it shares the bottom area with.
    m_controls.sceneBottomView->bringSubviewToFront(m_controls.bottomToolBar);
}

// --- Preview, Re-edit and Reselect ---

void FacSceneViewController::pressReselect() {
    // Reselect leaves editing straight to the chooser, and leaves preview with the flattened photo
    // faded out.
    switch (m_state) {
        case SceneState::Editing:
            cancelEditView();
            break;
        case SceneState::Previewing:
            backToChooseViewFromPreview();
            break;
        case SceneState::Choosing:
            break;
    }
}

void FacSceneViewController::pressPreview() {
    // The Preview button toggles between previewing and editing; its title is changed to match in
    // each direction.
    switch (m_state) {
        case SceneState::Editing:
            doneEditView();
            break;
        case SceneState::Previewing:
            banckToEdit();
            break;
        case SceneState::Choosing:
            break;
    }
}

QImage FacSceneViewController::flattenedPhoto() {
    return FacSceneFlattener::flatten(m_contentView, m_sceneView);
}

// An earlier flattened view for the page is reused by its tag, or a new one is made. Either way it
// is sent to the back, under the scene picture, and the live content view is hidden behind it.
ImageView* FacSceneViewController::showFlattenedPhoto(const QImage& picture) {
    const PageParts parts = pageParts(m_currentSceneIndex);
    if (parts.page == nullptr) {
        return nullptr;
    }
    ImageView* flattened = parts.flattened;
    if (flattened == nullptr) {
        flattened = new ImageView(m_contentView->bounds());
        flattened->setTag(m_currentSceneIndex + kFlattenedTag);
        parts.page->addSubview(flattened);
    }
    flattened->setFrame(m_contentView->bounds());
    flattened->setAlpha(1);
    flattened->setContentMode(ContentMode::ScaleToFill);
    flattened->setImage(picture);
    parts.page->sendSubviewToBack(flattened);
    m_contentView->setAlpha(0);
    return flattened;
}

void FacSceneViewController::makeCurrentBackImage() {
    // The same density as Preview, so Apply from editing is as sharp as Apply after Preview.
    showFlattenedPhoto(flattenedPhoto());
}

void FacSceneViewController::doneEditView() {
    const PageParts parts = pageParts(m_currentSceneIndex);
    // Without the page's picture or a content view there is nothing to preview.
    if (parts.scene == nullptr || !m_contentView) {
        return;
    }
    ImageView* flattened = showFlattenedPhoto(flattenedPhoto());
    if (flattened == nullptr) {
        return;
    }
    m_state = SceneState::Previewing;
    m_controls.editDoneButton->setTitleForState(
        localizedString(QStringLiteral("FacSceneBtn_Reedit")), ControlState::Normal);
    // The flattened photo shrinks with the scene picture back to its page size.
    View* page = parts.page;
    ImageView* scene = parts.scene;
    // The flattened frame in the zoomed picture's coordinates is scaled by the ratio of page size
    // to zoomed size. For example, with the picture zoomed to 640 points wide and 320 at page
    // size, the ratio is 0.5, and a photo at (100, 50) of 200 by 200 becomes 100 by 100 at the
    // picture's origin plus (50, 25).
    const QRectF inScene = page->convertRectToView(flattened->frame(), scene);
    const qreal ratio = m_currentSceneFrame.width() / scene->frame().width();
    const QRectF shrunk(m_currentSceneFrame.topLeft() + inScene.topLeft() * ratio,
                        inScene.size() * ratio);
    const QRectF sceneFrame = m_currentSceneFrame;
    // The picture and the flattened photo shrink together, so the photo stays under the window.
    Animation::animate(kZoomSeconds, [scene, flattened, sceneFrame, shrunk] {
        scene->setFrame(sceneFrame);
        flattened->setFrame(shrunk);
    });
    const QPointer<FacSceneViewController> self(this);
    Animation::animate(
        kFadeSeconds,
        [self] {
            if (self && self->m_contentView) {
                self->m_ttSceneScrollView->setBackgroundColor(Qt::transparent);
                self->m_contentView->setAlpha(0);
            }
        },
        {}, Animation::Curve::EaseInOut, kFadeDelaySeconds);
    // The choose view takes touches again while previewing.
    m_controls.chooseView->setUserInteractionEnabled(true);
    m_controls.sceneBottomView->bringSubviewToFront(m_controls.bottomToolBar);
}

// Reverses Preview. The flattened photo grows back to cover the content view, the picture and
// placeholder zoom up again, and then the live content view reappears while the flattened image is
// emptied.
void FacSceneViewController::banckToEdit() {
    const PageParts parts = pageParts(m_currentSceneIndex);
    if (parts.scene == nullptr || parts.placeholder == nullptr || !m_contentView) {
        return;
    }
    m_state = SceneState::Editing;
    m_controls.editDoneButton->setTitleForState(
        localizedString(QStringLiteral("FacSceneBtn_Preview")), ControlState::Normal);
    const SceneLayout::ZoomedFrames zoomed =
        SceneLayout::zoomedFrames(parts.page->bounds().size(), m_currentImageDO->defaultImageRect(),
                                  m_currentSceneFrame, m_currentDefaultFrame);
    const QPointer<ImageView> flattened = parts.flattened;
    const QPointer<View> content = m_contentView.data();
    ImageView* scene = parts.scene;
    ImageView* placeholder = parts.placeholder;
    // The bounds are read now, so the animation does not depend on the content view still being
    // there.
    const QRectF bounds = m_contentView->bounds();
    Animation::animate(
        kZoomSeconds,
        [=] {
            if (flattened) {
                flattened->setFrame(bounds);
            }
            scene->setFrame(zoomed.scene);
            placeholder->setFrame(zoomed.placeholder);
        },
        [flattened, content](bool) {
            if (content) {
                content->setAlpha(1);
            }
            if (flattened) {
                // The view stays on the page with an empty image; Apply treats an empty image as
                // needing a new flatten.
                flattened->setImage(QImage());
            }
        });
    showEditBar(kFadeDelaySeconds);
}

void FacSceneViewController::cancelEditView() {
    const PageParts parts = pageParts(m_currentSceneIndex);
    // Leaving from editing removes any flattened photo at once, since none is on show.
    if (parts.flattened != nullptr) {
        parts.flattened->removeFromSuperview();
        parts.flattened->deleteLater();
    }
    showChooser(false);
}

void FacSceneViewController::backToChooseViewFromPreview() {
    // The Preview button's title goes back from "Re-edit".
    disableSaveButton();
    m_controls.editDoneButton->setTitleForState(
        localizedString(QStringLiteral("FacSceneBtn_Preview")), ControlState::Normal);
    showChooser(true);
}

void FacSceneViewController::showChooser(bool fromPreview) {
    // Choosing is set at once, so the category row works again before the animations end.
    m_state = SceneState::Choosing;
    if (image()) {
        image()->setImageHaveChanged(false);
    }
    disableSaveButton();
    const PageParts parts = pageParts(m_currentSceneIndex);
    const QPointer<ImageView> scene = parts.scene;
    const QPointer<ImageView> placeholder = parts.placeholder;
    // Only the preview path has a flattened photo on show; it fades with the rest and is deleted
    // when the fade ends.
    const QPointer<ImageView> flattened = fromPreview ? parts.flattened : nullptr;
    const QRectF sceneFrame = m_currentSceneFrame;
    const QRectF defaultFrame = m_currentDefaultFrame;
    Animation::animate(kZoomSeconds, [=] {
        if (scene) {
            scene->setFrame(sceneFrame);
        }
        if (placeholder) {
            placeholder->setFrame(defaultFrame);
        }
    });
    const QPointer<FacSceneViewController> self(this);
    Animation::animate(
        kFadeSeconds,
        [self, placeholder, flattened] {
            if (!self) {
                return;
            }
            if (placeholder) {
                placeholder->setAlpha(1);
            }
            if (ImageView* back = self->bottomBackImageView()) {
                back->setAlpha(1);
            }
            self->m_ttSceneScrollView->setBackgroundColor(Qt::transparent);
            self->m_controls.bottomToolBar->setAlpha(0);
            self->m_controls.bottomButtonView->setAlpha(1);
            self->m_controls.pageControlView->setAlpha(1);
            self->m_controls.editDoneButton->setAlpha(1);
            // The scene view only fades out here; the next setScene removes it.
            if (self->m_sceneView) {
                self->m_sceneView->setAlpha(0);
            }
            if (flattened) {
                flattened->setAlpha(0);
            }
        },
        [flattened](bool) {
            if (flattened) {
                flattened->removeFromSuperview();
                flattened->deleteLater();
            }
        },
        Animation::Curve::EaseInOut, kFadeDelaySeconds);
    m_ttSceneScrollView->setUserInteractionEnabled(true);
    m_controls.chooseView->setUserInteractionEnabled(true);
    // Scene taps and paging come back together, the reverse of showEditBar.
    m_shouldTouchUpInside = true;
    setPaging(true);
    m_controls.sceneBottomView->bringSubviewToFront(m_controls.bottomToolBar);
}

// --- Apply ---

void FacSceneViewController::saveCurrentImage() {
    PageParts parts = pageParts(m_currentSceneIndex);
    if (parts.page == nullptr || parts.scene == nullptr || !image()) {
        log(QStringLiteral("Error: no scene is open to apply"));
        return;
    }
    // A flatten is needed when there is no flattened view, or when re-edit emptied its image. The
    // parts are read again because showFlattenedPhoto may have made a new view.
    if (parts.flattened == nullptr || parts.flattened->image().isNull()) {
        makeCurrentBackImage();
        parts = pageParts(m_currentSceneIndex);
    }
    const QImage scene = parts.scene->image();
    if (parts.flattened == nullptr || scene.isNull() || parts.scene->frame().width() <= 0) {
        log(QStringLiteral("Error: the scene could not be drawn"));
        return;
    }
    // a is picture pixels per point of the picture view: a picture 1280 pixels wide shown 640
    // points wide gives 2, so the photo's rectangle is scaled into the picture's pixels.
    const qreal a = scene.width() / parts.scene->frame().width();
    const QRectF inScene = parts.page->convertRectToView(parts.flattened->frame(), parts.scene);
    const QRectF photoRect(inScene.topLeft() * a, inScene.size() * a);
    // The composite becomes the working image.
    image()->setModifyImage(SceneLayout::composite(scene, parts.flattened->image(), photoRect));
    // The flattened photo is the size of the photo: its memory goes now, not once the view does.
    parts.flattened->setImage(QImage());
    parts.flattened->removeFromSuperview();
    parts.flattened->deleteLater();
}
