#include "factory/scene/FacSceneViewController.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "download/RpkDownloadUtil.h"
#include "factory/editor/FacImageView.h"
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

constexpr double kZoomSeconds = 1.0;
constexpr double kFadeDelaySeconds = 0.5;
constexpr double kFadeSeconds = 0.5;
constexpr double kArrowSeconds = 0.3;
constexpr double kFallSeconds = 0.5;
constexpr double kBounceSeconds = 0.1;
constexpr qreal kFallDistance = 480;
constexpr float kFirstBounce = 10;

// Where the screen's parts sit below the 64-point top bar.
constexpr QRectF kChooseFrame{0, 64, 320, 306};
constexpr QRectF kPageControlFrame{0, 370, 320, 30};
constexpr QRectF kBottomFrame{0, 400, 320, 60};
constexpr qreal kCategorySlot = 320.0 / 3;
constexpr QSizeF kCategoryButton{59, 51};

// The download page's picture and caption.
constexpr QRectF kDownloadPicture{100, 107, 79, 65};
constexpr QRectF kDownloadCaption{100, 107 + 45, 79, 21};
constexpr qreal kDownloadCaptionSize = 12;
// The flattened photo is never drawn larger than this many pixels on a side.
constexpr qreal kMaximumFlattenedSide = 4096;

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

const char* const kCategoryArt[] = {"FacScene/fa_cjjm_kp_btn", "FacScene/fa_cjjm_jd_btn",
                                    "FacScene/fa_cjjm_jr_btn"};

// The cream pills of the scene button and the edit bar carry dark titles; the edit bar's pills
// keep their left end for their glyph.
const QColor kOnPillInk(0x3a, 0x24, 0x14);
constexpr qreal kPillGlyphWidth = 30;

Label* captionLabel(const QRectF& frame, const QString& key, const QColor& colour = Qt::white) {
    auto* label = new Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(colour);
    label->setFont(Font::systemFontOfSize(11));
    label->setTextAlignment(TextAlignment::Center);
    label->setText(localizedString(key));
    label->setUserInteractionEnabled(false);
    return label;
}

}  // namespace

FacSceneViewController::FacSceneViewController(QObject* parent)
    : FactorySubViewController(parent) {}

FacSceneViewController::~FacSceneViewController() = default;

// --- Opening the screen ---

void FacSceneViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    m_shouldTouchUpInside = true;
    setShowResetButton(false);
    setShowCompareButton(false);
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(QStringLiteral("SceneControllerTitle")));
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    buildControls();

    m_ttSceneScrollView = new PgvScrollView(m_chooseView->bounds());
    m_ttSceneScrollView->setBackgroundColor(Qt::transparent);
    m_defaultCAImage = styled(QStringLiteral("FacScene/fac_scene_default"));
    m_ttSceneScrollView->setDataSource(this);
    m_ttSceneScrollView->setDelegate(this);
    m_chooseView->insertSubviewAtIndex(m_ttSceneScrollView, 0);
    loadSceneData(0);
    showBackground();
    view()->sendSubviewToBack(m_chooseView);
}

Button* FacSceneViewController::categoryButton(int sceneType) const {
    switch (sceneType) {
        case 0:
            return m_cardButton;
        case 1:
            return m_classicButton;
        default:
            return m_holidayButton;
    }
}

void FacSceneViewController::buildControls() {
    m_chooseView = new View(kChooseFrame);
    m_chooseView->setClipsToBounds(true);
    view()->addSubview(m_chooseView);

    m_pageControlView = new View(kPageControlFrame);
    view()->addSubview(m_pageControlView);
    const struct {
        QPointer<Button>* button;
        const char* art;
        qreal x;
        void (FacSceneViewController::*action)();
    } arrows[] = {
        {&m_firstPageButton, "FacScene/fast_left", 4, &FacSceneViewController::scrollToFirstPage},
        {&m_pageLeftButton, "FacScene/fa_jtz", 40, &FacSceneViewController::scrollToLeft},
        {&m_pageRightButton, "FacScene/fa_jty", 250, &FacSceneViewController::scrollToRight},
        {&m_lastPageButton, "FacScene/fast_right", 286, &FacSceneViewController::scrollToLastPage},
    };
    for (const auto& arrow : arrows) {
        auto* button = new Button(QRectF(arrow.x, 0, 30, 30));
        button->setImageForState(styled(QString::fromLatin1(arrow.art)), ControlState::Normal);
        const auto action = arrow.action;
        button->addTarget(
            this, [this, action] { (this->*action)(); }, ControlEvent::TouchUpInside);
        m_pageControlView->addSubview(button);
        *arrow.button = button;
    }
    m_pageLabel = new Label(QRectF(76, 0, 70, 30));
    m_pageLabel->setBackgroundColor(Qt::transparent);
    m_pageLabel->setTextColor(Qt::white);
    m_pageLabel->setTextAlignment(TextAlignment::Center);
    m_pageControlView->addSubview(m_pageLabel);
    m_sceneButton = new Button(QRectF(160, 0, 80, 30));
    m_sceneButton->setImageForState(styled(QStringLiteral("FacScene/ma_xcan_btn")),
                                    ControlState::Normal);
    m_sceneButton->setImageForState(styled(QStringLiteral("FacScene/ma_xcan_btn1")),
                                    ControlState::Highlighted);
    m_sceneButton->addTarget(
        this, [this] { clickSceneButton(); }, ControlEvent::TouchUpInside);
    m_pageControlView->addSubview(m_sceneButton);
    m_pageControlView->addSubview(
        captionLabel(m_sceneButton->frame(), QStringLiteral("FacSceneBtn_Scene"), kOnPillInk));

    m_sceneBottomView = new View(kBottomFrame);
    m_sceneBottomView->setBackgroundColor(Qt::transparent);
    view()->addSubview(m_sceneBottomView);
    setBottomView(m_sceneBottomView);

    m_bottomButtonView = new View(QRectF(QPointF(0, 0), kBottomFrame.size()));
    m_sceneBottomView->addSubview(m_bottomButtonView);
    const struct {
        QPointer<Button>* button;
        int type;
        const char* caption;
    } categories[] = {
        {&m_cardButton, 0, "FacSceneBtn_Card"},
        {&m_holidayButton, 2, "FacSceneBtn_Holiday"},
        {&m_classicButton, 1, "FacSceneBtn_Classic"},
    };
    qreal x = 0;
    for (const auto& category : categories) {
        const qreal left = x + (kCategorySlot - kCategoryButton.width()) / 2;
        auto* button = new Button(QRectF(QPointF(left, 4), kCategoryButton));
        const int type = category.type;
        button->addTarget(
            this, [this, type] { clickBottomButton(type); }, ControlEvent::TouchUpInside);
        m_bottomButtonView->addSubview(button);
        *category.button = button;
        m_bottomButtonView->addSubview(
            captionLabel(QRectF(x, 40, kCategorySlot, 16), QString::fromLatin1(category.caption)));
        x += kCategorySlot;
    }
    setCategoryButtons(0);

    m_bottomToolBar = new View(QRectF(QPointF(0, 0), kBottomFrame.size()));
    m_bottomToolBarBackView = new ImageView(m_bottomToolBar->bounds());
    m_bottomToolBarBackView->setImage(styled(QStringLiteral("FacScene/fa_cjjm_bg")));
    m_bottomToolBar->addSubview(m_bottomToolBarBackView);
    const struct {
        QPointer<Button>* button;
        qreal x;
        const char* art;
        const char* title;
        void (FacSceneViewController::*action)();
    } bar[] = {
        {&m_editCancelButton, 20, "FacScene/fa_cfxz_btn", "FacSceneBtn_Reselect",
         &FacSceneViewController::pressReselect},
        {&m_editDoneButton, 180, "FacScene/fa_prev_btn", "FacSceneBtn_Preview",
         &FacSceneViewController::pressPreview},
    };
    for (const auto& entry : bar) {
        auto* button = new Button(QRectF(entry.x, 10, 120, 40));
        const QString art = QString::fromLatin1(entry.art);
        button->setBackgroundImageForState(styled(art), ControlState::Normal);
        button->setBackgroundImageForState(styled(art + QLatin1Char('1')),
                                           ControlState::Highlighted);
        button->setTitleForState(localizedString(QString::fromLatin1(entry.title)),
                                 ControlState::Normal);
        button->setTitleColorForState(kOnPillInk, ControlState::Normal);
        // The pill's glyph takes its left end; the title centres in the rest.
        button->setTitleEdgeInsets(QMarginsF(kPillGlyphWidth, 0, 0, 0));
        const auto action = entry.action;
        button->addTarget(
            this, [this, action] { (this->*action)(); }, ControlEvent::TouchUpInside);
        m_bottomToolBar->addSubview(button);
        *entry.button = button;
    }
    m_bottomToolBar->setAlpha(0);
    m_sceneBottomView->addSubview(m_bottomToolBar);
}

void FacSceneViewController::setCategoryButtons(int sceneType) {
    for (int type = 0; type < 3; ++type) {
        Button* button = categoryButton(type);
        if (button == nullptr) {
            continue;
        }
        const QString art = QString::fromLatin1(kCategoryArt[type]);
        const QString selected = art + QLatin1Char('1');
        button->setImageForState(styled(type == sceneType ? selected : art), ControlState::Normal);
        button->setImageForState(styled(selected), ControlState::Highlighted);
    }
}

// --- Categories and pages ---

void FacSceneViewController::loadSceneData(int sceneType) {
    reloadSceneDataWithoutChangeIndex(sceneType);
    m_ttSceneScrollView->setCenterPageIndex(0);
    updatePageText(0);
    updateArrows(0, false);
}

void FacSceneViewController::reloadSceneDataWithoutChangeIndex(int sceneType) {
    m_sceneArray = FacSceneCatalogue::scenes(sceneType);
    m_sceneType = sceneType;
    m_numberOfScene = int(m_sceneArray.size());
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
    if (m_state != SceneState::Choosing) {
        return;
    }
    loadSceneData(sceneType);
    setCategoryButtons(sceneType);
}

void FacSceneViewController::updatePageText(int index) {
    if (!m_pageLabel) {
        return;
    }
    m_pageLabel->setText(index >= m_numberOfScene
                             ? QStringLiteral("↓")
                             : QStringLiteral("%1 / %2").arg(index + 1).arg(m_numberOfScene));
}

void FacSceneViewController::updateArrows(int index, bool animated) {
    const qreal back = index <= 0 ? 0 : 1;
    const qreal forward = index >= m_numberOfScene ? 0 : 1;
    const QPointer<FacSceneViewController> self(this);
    const auto change = [self, back, forward] {
        if (!self) {
            return;
        }
        for (Button* button : {self->m_pageLeftButton.data(), self->m_firstPageButton.data()}) {
            button->setAlpha(back);
        }
        for (Button* button : {self->m_pageRightButton.data(), self->m_lastPageButton.data()}) {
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
    return index >= 0 && index < m_sceneArray.size() ? m_sceneArray[index] : nullptr;
}

int FacSceneViewController::numberOfPagesInPageScrollView(PageScrollView*) {
    return m_numberOfScene + 1;
}

std::optional<QSizeF> FacSceneViewController::pageScrollViewSizeForPageAtIndex(PageScrollView*,
                                                                               int index) {
    if (const auto scene = getCurrentImageDOById(index)) {
        return SceneLayout::pageSize(scene->pixelSize());
    }
    return SceneLayout::kDownloadPageSize;
}

View* FacSceneViewController::pageScrollViewViewForPageAtIndex(PageScrollView* pageView,
                                                               int index) {
    View* page = pageView->dequeueReusablePage();
    if (page == nullptr) {
        page = new View;
    }
    for (View* subview : QList<View*>(page->subviews())) {
        subview->removeFromSuperview();
        subview->deleteLater();
    }
    page->setTag(index + kPageTag);
    page->setClipsToBounds(true);
    const std::shared_ptr<FacSceneImageDO> scene = getCurrentImageDOById(index);
    if (scene) {
        page->setBackgroundColor(Qt::transparent);
        const QRectF pictureFrame(QPointF(0, 0), SceneLayout::pageSize(scene->pixelSize()));
        auto* picture = new ImageView(pictureFrame);
        const QImage decoded(scene->sceneImagePath());
        if (decoded.isNull()) {
            // Its header read well but the picture does not: it leaves the list after this pass.
            const QPointer<FacSceneViewController> self(this);
            QTimer::singleShot(0, this, [self, scene] {
                if (self) {
                    self->dropUnreadableScene(scene);
                }
            });
        }
        picture->setImage(decoded);
        picture->setTag(index + kSceneTag);
        page->addSubview(picture);

        auto* placeholder = new ImageView(
            SceneLayout::windowFrame(pictureFrame, scene->pixelSize(), scene->defaultImageRect()));
        placeholder->setTag(index + kPlaceholderTag);
        placeholder->setBackgroundColor(QColor::fromRgbF(0.38F, 0.38F, 0.38F));
        placeholder->setImage(m_defaultCAImage);
        const QSizeF art = m_defaultCAImage.deviceIndependentSize();
        const bool smaller = placeholder->frame().width() < art.width() ||
                             placeholder->frame().height() < art.height();
        placeholder->setContentMode(smaller ? ContentMode::ScaleAspectFit : ContentMode::Center);
        page->insertSubviewBelowSubview(placeholder, picture);
    } else {
        page->setBackgroundColor(QColor(166, 166, 166));
        auto* picture = new ImageView(kDownloadPicture);
        picture->setImage(styled(QStringLiteral("fa_dxzb_btn")));
        page->addSubview(picture);
        auto* caption = new Label(kDownloadCaption);
        caption->setText(localizedString(QStringLiteral("DownloadNow")));
        caption->setFont(Font::boldSystemFontOfSize(kDownloadCaptionSize));
        caption->setTextColor(QColor::fromRgbF(0.1F, 0.1F, 0.1F));
        caption->setBackgroundColor(Qt::transparent);
        caption->setTextAlignment(TextAlignment::Center);
        page->addSubview(caption);
    }
    return page;
}

void FacSceneViewController::dropUnreadableScene(const std::shared_ptr<FacSceneImageDO>& scene) {
    if (!m_sceneArray.removeOne(scene)) {
        return;
    }
    platform::log(QStringLiteral("Scene left out (its picture cannot be read): %1")
                      .arg(scene->sceneImagePath()));
    m_numberOfScene = int(m_sceneArray.size());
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
    if (index >= m_numberOfScene) {
        openDownloads();
    } else if (m_shouldTouchUpInside) {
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

void FacSceneViewController::resourceBatchControllerDidDismiss() {
    reloadSceneDataWithoutChangeIndex(m_sceneType);
}

// --- The falling animation of a category load ---

void FacSceneViewController::showSceneViewAnimate() {
    PgvScrollView* pages = m_ttSceneScrollView;
    if (View* old = m_chooseView->viewWithTag(kOldPagesTag)) {
        old->removeFromSuperview();
        old->deleteLater();
    }
    auto* oldPages = new ImageView(pages->frame());
    oldPages->setImage(pages->renderImage(1.0));
    oldPages->setTag(kOldPagesTag);
    m_chooseView->addSubview(oldPages);
    const QRectF home = m_chooseView->bounds();
    pages->setFrame(home.translated(0, -kFallDistance));
    if (m_contentView) {
        m_contentView->setAlpha(0);
    }
    m_offsetHeight = kFirstBounce;
    const QPointer<FacSceneViewController> self(this);
    Animation::animate(
        kFallSeconds,
        [pages, oldPages, home] {
            pages->setFrame(home);
            oldPages->setFrame(home.translated(0, kFallDistance));
        },
        [self](bool) {
            if (self) {
                self->fallAnimationStop();
            }
        });
}

void FacSceneViewController::fallAnimationStop() {
    if (View* old = m_chooseView ? m_chooseView->viewWithTag(kOldPagesTag) : nullptr) {
        old->removeFromSuperview();
        old->deleteLater();
    }
    if (m_offsetHeight > -1 && m_offsetHeight < 1 && m_offsetHeight != 0) {
        return;
    }
    m_offsetHeight = -m_offsetHeight;
    PgvScrollView* pages = m_ttSceneScrollView;
    const QRectF moved = pages->frame().translated(0, m_offsetHeight);
    if (m_offsetHeight > 0) {
        m_offsetHeight /= 4;
    }
    const QPointer<FacSceneViewController> self(this);
    Animation::animate(
        kBounceSeconds, [pages, moved] { pages->setFrame(moved); },
        [self](bool finished) {
            // A newer category load took the page view over.
            if (self && finished) {
                self->fallAnimationStop();
            }
        },
        Animation::Curve::Linear);
}

// --- Opening a scene ---

FacSceneViewController::PageParts FacSceneViewController::pageParts(int index) const {
    PageParts parts;
    parts.page = m_ttSceneScrollView ? m_ttSceneScrollView->pageViewAtIndex(index) : nullptr;
    if (parts.page != nullptr) {
        parts.scene = qobject_cast<ImageView*>(parts.page->viewWithTag(index + kSceneTag));
        parts.placeholder =
            qobject_cast<ImageView*>(parts.page->viewWithTag(index + kPlaceholderTag));
        parts.flattened = qobject_cast<ImageView*>(parts.page->viewWithTag(index + kFlattenedTag));
    }
    return parts;
}

void FacSceneViewController::setScene(int tag) {
    const int index = tag - kSetSceneTag;
    const std::shared_ptr<FacSceneImageDO> scene = getCurrentImageDOById(index);
    const PageParts parts = pageParts(index);
    if (!scene || !image() || parts.page == nullptr || parts.scene == nullptr ||
        parts.placeholder == nullptr) {
        return;
    }
    image()->setImageHaveChanged(true);
    enableSaveButton();
    for (View* old : {static_cast<View*>(m_sceneView.data()), m_contentView.data()}) {
        if (old) {
            old->removeFromSuperview();
            old->deleteLater();
        }
    }

    m_sceneView = new FacSceneView(view()->bounds());
    m_contentView = new View(view()->frame());
    m_sceneView->setDelegate(this);
    m_firstTransform = m_sceneView->viewTransform();
    const QImage working = image()->modifyImage();
    auto* photo = new ImageView(SceneLayout::photoFrame(QSizeF(working.size())));
    photo->setImage(working);
    m_sceneView->setTapSubview(photo);
    m_sceneView->addSubview(photo);
    m_contentView->addSubview(m_sceneView);

    m_currentImageDO = scene;
    parts.page->addSubview(m_contentView);
    m_sceneView->setFrame(parts.page->bounds());
    m_contentView->setFrame(parts.page->bounds());
    m_sceneView->setViewTransform(m_firstTransform);
    parts.page->sendSubviewToBack(m_contentView);
    m_currentSceneIndex = index;
    m_currentSceneFrame = parts.scene->frame();
    m_currentDefaultFrame = parts.placeholder->frame();
    m_state = SceneState::Editing;
    zoomIntoScene();
    showEditBar(kFadeDelaySeconds);
}

void FacSceneViewController::zoomIntoScene() {
    const PageParts parts = pageParts(m_currentSceneIndex);
    if (!m_currentImageDO || parts.scene == nullptr || parts.placeholder == nullptr) {
        return;
    }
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
            self->m_bottomToolBar->setAlpha(1);
            self->m_editDoneButton->setAlpha(1);
            self->m_bottomButtonView->setAlpha(0);
            self->m_pageControlView->setAlpha(0);
            if (self->m_contentView) {
                self->m_contentView->setAlpha(1);
            }
        },
        {}, Animation::Curve::EaseInOut, delay);
    m_sceneBottomView->bringSubviewToFront(m_bottomToolBar);
}

// --- Preview, Re-edit and Reselect ---

void FacSceneViewController::pressReselect() {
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
    ImageView* photo = m_sceneView ? m_sceneView->tapSubview() : nullptr;
    if (photo == nullptr || !m_contentView || photo->frame().width() <= 0) {
        return {};
    }
    const QRectF content = m_contentView->frame();
    const QTransform turn = m_sceneView->viewTransform();
    const QRectF photoFrame = photo->frame();
    qreal a = photo->image().width() / photoFrame.width();
    const qreal longer = std::max(content.width(), content.height());
    if (a * longer > kMaximumFlattenedSide) {
        a = kMaximumFlattenedSide / longer;
    }
    // The layer is laid out a times larger, drawn, and put back as it was.
    m_contentView->setFrame(QRectF(0, 0, a * content.width(), a * content.height()));
    m_sceneView->setViewTransform(QTransform());
    m_sceneView->setFrame(m_contentView->bounds());
    m_sceneView->setViewTransform(turn);
    photo->setFrame(QRectF(photoFrame.topLeft() * a, photoFrame.size() * a));
    const QImage flattened = m_contentView->renderImage(
        QSize(int(std::lround(a * content.width())), int(std::lround(a * content.height()))));
    m_contentView->setFrame(content);
    m_sceneView->setViewTransform(QTransform());
    m_sceneView->setFrame(content);
    m_sceneView->setViewTransform(turn);
    photo->setFrame(photoFrame);
    return flattened;
}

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
    if (parts.scene == nullptr || !m_contentView) {
        return;
    }
    ImageView* flattened = showFlattenedPhoto(flattenedPhoto());
    if (flattened == nullptr) {
        return;
    }
    m_state = SceneState::Previewing;
    m_editDoneButton->setTitleForState(localizedString(QStringLiteral("FacSceneBtn_Reedit")),
                                       ControlState::Normal);
    // The flattened photo shrinks with the scene picture back to its page size.
    View* page = parts.page;
    ImageView* scene = parts.scene;
    const QRectF inScene = page->convertRectToView(flattened->frame(), scene);
    const qreal ratio = m_currentSceneFrame.width() / scene->frame().width();
    const QRectF shrunk(m_currentSceneFrame.topLeft() + inScene.topLeft() * ratio,
                        inScene.size() * ratio);
    const QRectF sceneFrame = m_currentSceneFrame;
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
    m_chooseView->setUserInteractionEnabled(true);
    m_sceneBottomView->bringSubviewToFront(m_bottomToolBar);
}

void FacSceneViewController::banckToEdit() {
    const PageParts parts = pageParts(m_currentSceneIndex);
    if (parts.scene == nullptr || parts.placeholder == nullptr || !m_contentView) {
        return;
    }
    m_state = SceneState::Editing;
    m_editDoneButton->setTitleForState(localizedString(QStringLiteral("FacSceneBtn_Preview")),
                                       ControlState::Normal);
    const SceneLayout::ZoomedFrames zoomed =
        SceneLayout::zoomedFrames(parts.page->bounds().size(), m_currentImageDO->defaultImageRect(),
                                  m_currentSceneFrame, m_currentDefaultFrame);
    const QPointer<ImageView> flattened = parts.flattened;
    const QPointer<View> content = m_contentView.data();
    ImageView* scene = parts.scene;
    ImageView* placeholder = parts.placeholder;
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
                flattened->setImage(QImage());
            }
        });
    showEditBar(kFadeDelaySeconds);
}

void FacSceneViewController::cancelEditView() {
    const PageParts parts = pageParts(m_currentSceneIndex);
    if (parts.flattened != nullptr) {
        parts.flattened->removeFromSuperview();
        parts.flattened->deleteLater();
    }
    showChooser(false);
}

void FacSceneViewController::backToChooseViewFromPreview() {
    disableSaveButton();
    m_editDoneButton->setTitleForState(localizedString(QStringLiteral("FacSceneBtn_Preview")),
                                       ControlState::Normal);
    showChooser(true);
}

void FacSceneViewController::showChooser(bool fromPreview) {
    m_state = SceneState::Choosing;
    if (image()) {
        image()->setImageHaveChanged(false);
    }
    disableSaveButton();
    const PageParts parts = pageParts(m_currentSceneIndex);
    const QPointer<ImageView> scene = parts.scene;
    const QPointer<ImageView> placeholder = parts.placeholder;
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
            self->m_bottomToolBar->setAlpha(0);
            self->m_bottomButtonView->setAlpha(1);
            self->m_pageControlView->setAlpha(1);
            self->m_editDoneButton->setAlpha(1);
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
    m_chooseView->setUserInteractionEnabled(true);
    m_shouldTouchUpInside = true;
    setPaging(true);
    m_sceneBottomView->bringSubviewToFront(m_bottomToolBar);
}

// --- Apply ---

void FacSceneViewController::saveCurrentImage() {
    PageParts parts = pageParts(m_currentSceneIndex);
    if (parts.page == nullptr || parts.scene == nullptr || !image()) {
        log(QStringLiteral("Error: no scene is open to apply"));
        return;
    }
    if (parts.flattened == nullptr || parts.flattened->image().isNull()) {
        makeCurrentBackImage();
        parts = pageParts(m_currentSceneIndex);
    }
    const QImage scene = parts.scene->image();
    if (parts.flattened == nullptr || scene.isNull() || parts.scene->frame().width() <= 0) {
        log(QStringLiteral("Error: the scene could not be drawn"));
        return;
    }
    const qreal a = scene.width() / parts.scene->frame().width();
    const QRectF inScene = parts.page->convertRectToView(parts.flattened->frame(), parts.scene);
    const QRectF photoRect(inScene.topLeft() * a, inScene.size() * a);
    image()->setModifyImage(SceneLayout::composite(scene, parts.flattened->image(), photoRect));
    // The flattened photo is the size of the photo: its memory goes now, not once the view does.
    parts.flattened->setImage(QImage());
    parts.flattened->removeFromSuperview();
    parts.flattened->deleteLater();
}
