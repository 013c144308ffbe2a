/*
 * Base class for every editor tool screen: it builds the image view, the bottom background and, on
 * demand, a top bar with back, hint, compare, reset and apply buttons chosen by the m_show* flags.
 * Applying runs from applyButtonAction, which shows a loading overlay and defers saveAllImage by
 * one event-loop turn; saveAllImage lets the subclass put its result into the photo via
 * saveCurrentImage, records that as an undo step, and on failure puts the snapshot of the photo's
 * renditions back and keeps the tool open. albumSelectedWithController takes a similar path with a
 * background save added. finishApply closes the overlay, asks the album list to reload and pops
 * the tool. The photo is shared with the editor; the undo history is held weakly and locked per
 * use.
 */
#include "factory/editor/FactorySubViewController.h"

#include <QTimer>

#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "factory/FactoryNames.h"
#include "factory/editor/FacCompareViewController.h"
#include "factory/editor/FacImageView.h"
#include "factory/editor/FacUndoService.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/ShellNames.h"
#include "shell/handover/CallFromUrlUtil.h"
#include "shell/image/COImage.h"
#include "shell/image/ProjectUtil.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/ModalAlert.h"
#include "shell/widgets/PubHintViewController.h"
#include "shell/widgets/PubLoadingView.h"

using namespace platform;

namespace {

// Duration of the top-bar fade and of the reset animation.
constexpr double kFadeSeconds = 0.3;
constexpr qreal kTitleImageWidth = 135;
constexpr qreal kTitleLabelX = 10;
constexpr qreal kTitleFontSize = 14;
// The top bar's slots from the left: back, hint, compare, reset, apply.
constexpr qreal kBackX = 0;
// Slots are 64 points apart; without the compare button, reset takes the compare slot and apply
// stays at 256.
constexpr qreal kHintX = 64;
constexpr qreal kCompareX = 128;
constexpr qreal kResetX = 192;
constexpr qreal kResetXWithoutCompare = 128;
constexpr qreal kApplyX = 256;

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

void post(QLatin1String name) {
    NotificationCenter::defaultCenter().postNotificationName(QString(name));
}

// The photo's three renditions, to put back when an apply cannot be recorded.
struct Renditions {
    QImage working;
    QImage preview;
    QImage icon;
};

// Snapshot taken before saveCurrentImage changes the photo, so a failed apply can put it back.
Renditions renditionsOf(const COImage& photo) {
    return {photo.modifyImage(), photo.previewImage(), photo.iconImage()};
}

// Working first, then preview and icon, the same order loadImageAtIndex uses.
void restore(COImage& photo, const Renditions& renditions) {
    photo.setModifyImage(renditions.working);
    photo.setPreviewImage(renditions.preview);
    photo.setIconImage(renditions.icon);
}

void showApplyFailed() {
    auto* alert = new AlertView(localizedString(QStringLiteral("FacApply_Failed_Title")),
                                localizedString(QStringLiteral("FacApply_Failed_Message")), nullptr,
                                localizedString(QStringLiteral("OK")), {});
    alert->show();
}

}  // namespace

FactorySubViewController::FactorySubViewController(QObject* parent) : ViewController(parent) {}

FactorySubViewController::~FactorySubViewController() = default;

void FactorySubViewController::setPhoto(std::shared_ptr<COImage> photo) {
    setImage(std::move(photo));
}

// Kept as a weak reference: the tool never keeps the history alive, and a history already gone
// makes an apply fail.
void FactorySubViewController::setUndoService(std::shared_ptr<FacUndoService> undoService) {
    m_undoService = undoService;
}

// Without a photo the size is empty; the frame comes from the photo's working rendition, not its
// preview.
QRectF FactorySubViewController::startImageFrame() const {
    const QSizeF size = m_image ? QSizeF(m_image->modifyImage().size()) : QSizeF();
    return ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidthCenter(size, kImageMaxHeight,
                                                                      kImageMaxWidth, kImageCenter);
}

void FactorySubViewController::viewDidLoad() {
    // getTopBarView reads these flags when it first runs, so a subclass that clears one must do so
    // before the top bar is first built.
    m_showCompareButton = true;
    m_showResetButton = true;
    m_showSaveButton = true;

    m_currentImageView = new FacImageView(startImageFrame());
    // Parented to the controller so it is destroyed with it, even if the tool never adds it to a
    // view.
    m_currentImageView->setParent(this);  // the tool adds it to its view

    const QImage bottom = styled(QStringLiteral("fa_xgjt_bg"));
    const qreal bottomHeight = bottom.deviceIndependentSize().height();
    // Spans the screen width at the bottom; FlexibleTopMargin keeps it at the bottom on resize,
    // and sendSubviewToBack keeps it behind the tool's own views.
    m_bottomBackImageView = new ImageView(
        QRectF(0, view()->bounds().height() - bottomHeight, Window::kScreenWidth, bottomHeight));
    m_bottomBackImageView->setImage(bottom);
    m_bottomBackImageView->setAutoresizingMask(View::FlexibleTopMargin);
    view()->addSubview(m_bottomBackImageView);
    view()->sendSubviewToBack(m_bottomBackImageView);

    showBackground();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(false);
    }
}

void FactorySubViewController::showBackground() {
    view()->setBackgroundColor(Qt::transparent);
}

void FactorySubViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // At appearance the hint comes with its never-show button; the hint button's showInfo shows it
    // without one.
    if (PubHintViewController* hint =
            PubDataObjectCache::sharedPubDataObjectCache().hintViewController()) {
        hint->setDelegate(this);
        hint->showHintWithNeverShowButton(true);
    }
}

void FactorySubViewController::showInfo() {
    if (PubHintViewController* hint =
            PubDataObjectCache::sharedPubDataObjectCache().hintViewController()) {
        hint->setDelegate(this);
        hint->showHintWithNeverShowButton(false);
    }
}

Button* FactorySubViewController::addTopBarButton(const QString& art, qreal x,
                                                  void (FactorySubViewController::*action)()) {
    // The lambda calls the member through the pointer on this controller; the button goes into
    // m_toolView, so getTopBarView must create that view before any call here.
    auto* button = new Button(QRectF(x, kTopButtonY, kTopButtonWidth, kTopButtonHeight));
    button->setImageForState(styled(art), ControlState::Normal);
    button->addTarget(
        this, [this, action] { (this->*action)(); }, ControlEvent::TouchUpInside);
    m_toolView->addSubview(button);
    return button;
}

View* FactorySubViewController::getTopBarView() {
    // Built once; later calls return the same view, so changes to the m_show* flags after the
    // first call have no effect.
    if (m_topBarView) {
        return m_topBarView;
    }
    const QImage bar = styled(QStringLiteral("FacTopBar/fa_sl_bg"));
    const QSizeF b = bar.deviceIndependentSize();
    m_topBarView = new View(QRectF(0, 0, b.width(), b.height() + 20));
    m_topBarView->setParent(this);
    auto* barImageView = new ImageView(QRectF(0, 0, b.width(), b.height()));
    barImageView->setImage(bar);
    m_topBarView->addSubview(barImageView);
    // Sits above the bar image and holds every top-bar button.
    m_toolView = new View(QRectF(0, 0, b.width(), b.height()));
    m_topBarView->addSubview(m_toolView);
    m_titleView = new View(QRectF(0, b.height(), b.width(), kTitleBandHeight));
    m_titleView->setBackgroundColor(QColor(0, 0, 0, 0));
    m_topBarView->addSubview(m_titleView);

    auto* titleImageView = new ImageView(QRectF(0, 0, kTitleImageWidth, kTitleBandHeight));
    titleImageView->setImage(styled(QStringLiteral("FacTopBar/fa_bt_bg")));
    m_titleView->addSubview(titleImageView);
    m_titleLable = new Label(
        QRectF(kTitleLabelX, 0, m_titleView->bounds().width(), m_titleView->bounds().height()));
    m_titleLable->setBackgroundColor(Qt::transparent);
    m_titleLable->setFont(Font::systemFontOfSize(kTitleFontSize));
    m_titleLable->setTextColor(Qt::white);
    m_titleLable->setTextAlignment(TextAlignment::Left);
    m_titleView->addSubview(m_titleLable);

    m_topBarBackButton = addTopBarButton(QStringLiteral("FacTopBar/fa_qx_btn"), kBackX,
                                         &FactorySubViewController::backSaveAsk);
    m_topBarHintButton = addTopBarButton(QStringLiteral("FacTopBar/fa_wh_btn"), kHintX,
                                         &FactorySubViewController::showInfo);
    if (m_showCompareButton) {
        m_topBarCompareButton = addTopBarButton(QStringLiteral("FacTopBar/fa_ab_btn"), kCompareX,
                                                &FactorySubViewController::showCompareView);
        // Compare, reset and apply start disabled; enableSaveButton turns them on.
        m_topBarCompareButton->setEnabled(false);
    }
    if (m_showResetButton) {
        m_topBarResetButton = addTopBarButton(QStringLiteral("FacTopBar/fa_xz_btn"),
                                              m_showCompareButton ? kResetX : kResetXWithoutCompare,
                                              &FactorySubViewController::resetButtonAction);
        m_topBarResetButton->setEnabled(false);
    }
    if (m_showSaveButton) {
        m_topBarSaveButton = addTopBarButton(QStringLiteral("FacTopBar/fa_yy_btn"), kApplyX,
                                             &FactorySubViewController::applyButtonAction);
        m_topBarSaveButton->setEnabled(false);
    }
    return m_topBarView;
}

void FactorySubViewController::setTitleStr(const QString& title) {
    // Makes sure the label exists first; each title set is also logged as an analytics event
    // "Factory: <title>".
    getTopBarView();
    m_titleLable->setText(title);
    AnalyticsClient::sharedClient().logEvent(QStringLiteral("Factory: %1").arg(title));
}

void FactorySubViewController::enableSaveButton() {
    // Back and hint are never disabled here; buttons never created, or already destroyed, show up
    // as null and are skipped.
    for (Button* button :
         {m_topBarSaveButton.data(), m_topBarResetButton.data(), m_topBarCompareButton.data()}) {
        if (button) {
            button->setEnabled(true);
        }
    }
}

void FactorySubViewController::disableSaveButton() {
    for (Button* button :
         {m_topBarSaveButton.data(), m_topBarResetButton.data(), m_topBarCompareButton.data()}) {
        if (button) {
            button->setEnabled(false);
        }
    }
}

void FactorySubViewController::hidesTopBar() {
    // A bar caught mid-fade (alpha neither 0 nor 1) ignores the call, so repeated taps cannot
    // reverse a running fade; from alpha 1.0 it fades to 0.0, and from 0.0 back to 1.0.
    View* bar = getTopBarView();
    const qreal alpha = bar->alpha();
    if (alpha != 1.0 && alpha != 0.0) {
        return;
    }
    Animation::animate(kFadeSeconds, [bar, alpha] { bar->setAlpha(alpha == 1.0 ? 0.0 : 1.0); });
}

QImage FactorySubViewController::getImageToCompare() {
    return m_currentImageView ? m_currentImageView->image() : QImage();
}

void FactorySubViewController::saveCurrentImage() {
    // The apply paths call this just before recording the photo's renditions as an undo step, so
    // whatever it leaves in the photo is what gets recorded.
    log(QStringLiteral("Image did not Saved"));
}

void FactorySubViewController::applyButtonAction() {
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbum")));
    // The overlay is drawn before the full-size result is made.
    const QPointer<FactorySubViewController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->saveAllImage();
        }
    });
}

bool FactorySubViewController::saveAllImage() {
    // Only a changed photo is recorded; either way Save on the editor home is enabled.
    if (m_image && m_image->imageHaveChanged()) {
        const Renditions before = renditionsOf(*m_image);
        saveCurrentImage();
        const std::shared_ptr<FacUndoService> history = m_undoService.lock();
        // A missing history counts as a failure, the same as a step that could not be written.
        if (!history || !history->addStep()) {
            // Unrecorded, the change could be neither undone nor told apart from the photo: the
            // photo goes back to its last step and the tool stays open with its change.
            log(QStringLiteral("Error: the applied change could not be added to the undo history"));
            restore(*m_image, before);
            PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
            showApplyFailed();
            return false;
        }
        m_image->setImageHaveChanged(false);
        post(factorynames::NOTIFICATION_ENABLE_FACHOME_SAVEBTN);
        // The album record's date is updated only for the user's own edits that have an album
        // photo; a failure there is logged and the apply still completes.
        if (!CallFromUrlUtil::isCalledFromOtherApp() && m_image->photo()) {
            if (!AlbumService().updatePhotoModifyDateAndBackupStatus(m_image->photo())) {
                log(QStringLiteral("Error: the photo's modification date was not updated"));
            }
        }
    } else {
        // An unchanged apply still returns to the editor with Save enabled.
        post(factorynames::NOTIFICATION_ENABLE_FACHOME_SAVEBTN);
    }
    // Reached only on success; the failure branch returns before it, so the tool stays open with
    // its change.
    finishApply();
    return true;
}

void FactorySubViewController::finishApply() {
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    post(shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS);
    if (NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

// Unlike saveAllImage, this path also runs the photo's background save, posts the Save
// notification and dismisses the picker before anything is saved, and updates the album date even
// for an unchanged photo and in hand-over mode.
void FactorySubViewController::albumSelectedWithController(
    const std::shared_ptr<AlbumFolderDO>& album, ViewController* picker) {
    Q_UNUSED(album);
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbum")));
    post(factorynames::NOTIFICATION_ENABLE_FACHOME_SAVEBTN);
    if (picker) {
        picker->dismissModalViewControllerAnimated(true);
    }
    if (m_image && m_image->imageHaveChanged()) {
        const Renditions before = renditionsOf(*m_image);
        saveCurrentImage();
        const std::shared_ptr<FacUndoService> history = m_undoService.lock();
        // Short-circuit order: when the background save fails, no undo step is written.
        if (!m_image->saveAllImageInBack() || !history || !history->addStep()) {
            log(QStringLiteral("Error: the applied change could not be saved"));
            restore(*m_image, before);
            PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
            showApplyFailed();
            return;
        }
        m_image->setImageHaveChanged(false);
    }
    if (m_image && m_image->photo() &&
        !AlbumService().updatePhotoModifyDateAndBackupStatus(m_image->photo())) {
        log(QStringLiteral("Error: the photo's modification date was not updated"));
    }
    finishApply();
}

// Leaves without asking and clears the change flag; the photo's renditions are not restored here.
void FactorySubViewController::backSaveAsk() {
    if (NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
    if (m_image) {
        m_image->setImageHaveChanged(false);
    }
}

void FactorySubViewController::resetButtonAction() {
    const QPointer<FactorySubViewController> self(this);
    // The modal question waits inside a nested loop, during which the tool can be destroyed, hence
    // the QPointer test before touching members; an answer of 1 is taken as the reset button.
    const std::uint32_t answer = ModalAlert::askQuestionWithCancelWithButtons(
        localizedString(QStringLiteral("Reset_ask_title")),
        localizedString(QStringLiteral("Reset_ask_question")),
        localizedString(QStringLiteral("Reset_ask_btn_cancel")),
        {localizedString(QStringLiteral("Reset_ask_btn_reset"))});
    if (self && answer == 1) {
        resetCurrentImageView();
    }
}

void FactorySubViewController::resetCurrentImageView() {
    // The view, image and frame are captured by value, so the animation does not reach back into
    // the controller.
    if (m_currentImageView && m_image) {
        FacImageView* imageView = m_currentImageView;
        const QImage working = m_image->modifyImage();
        const QRectF frame = startImageFrame();
        Animation::animate(kFadeSeconds, [imageView, working, frame] {
            imageView->setImage(working);
            imageView->setFrame(frame);
        });
    }
    if (m_image) {
        m_image->setImageHaveChanged(false);
    }
    // Compare, reset and apply stay off until the tool reports its next change.
    disableSaveButton();
}

void FactorySubViewController::showCompareView() {
    // The compare screen gets the tool's current image and its view transform, with the photo's
    // working rendition as the original; reloadData runs after it is presented.
    auto* compare = new FacCompareViewController;
    compare->setCurrentImage(getImageToCompare());
    compare->setCurrentTransform(m_currentImageView ? m_currentImageView->viewTransform()
                                                    : QTransform());
    compare->setOriginImage(m_image ? m_image->modifyImage() : QImage());
    presentModalViewControllerAnimated(compare, true);
    compare->reloadData();
}
