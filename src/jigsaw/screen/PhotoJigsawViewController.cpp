/*
 * Runs the collage screen: a sketchpad lays the user's photos out by a random template over a
 * background. The screen also has a top bar with the template/free switch, Home and Export, and a
 * side control bar whose buttons depend on the mode and on editing. On the first appearance a
 * worker readies the templates and a random background, and then the sketchpad is built. The
 * switch button and shakes load a new template when their locking animation ends. Export opens a
 * popover that saves to the system album, files into an application album or shares. The lock,
 * editing and a presented screen keep shakes off through mayTakeShakes.
 */
#include "jigsaw/screen/PhotoJigsawViewController.h"

#include <QLocale>

#include <cmath>
#include <utility>

#include "album/AlbumNames.h"
#include "album/edit/AlbumSelectController.h"
#include "album/store/AlbumService.h"
#include "jigsaw/canvas/PJAnimation.h"
#include "jigsaw/canvas/PJSketchpad.h"
#include "jigsaw/screen/PJBackgrounds.h"
#include "jigsaw/screen/PJBgImageListViewController.h"
#include "jigsaw/screen/PJCollagePhoto.h"
#include "jigsaw/screen/PJControlBar.h"
#include "jigsaw/screen/PJExportView.h"
#include "jigsaw/screen/PJSegmentedControl.h"
#include "jigsaw/screen/PJUIImage.h"
#include "jigsaw/screen/QmvMultiImagePicker.h"
#include "jigsaw/templates/PJTemplateManage.h"
#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Worker.h"
#include "platform/services/SavedPhotosAlbum.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/ShellNames.h"
#include "shell/image/COImage.h"
#include "shell/notices/SystemAdBannerDelegate.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PstActivityIndicator.h"
#include "shell/widgets/PubLoadingView.h"
#include "shell/widgets/ShareDialogOpener.h"

using namespace platform;

namespace {

const QRectF kScreenFrame(0, 0, 320, 480);
const QRectF kTopBarFrame(0, 0, 320, 44);
const QRectF kEditingTitleFrame(20, 10, 280, 24);
const QRectF kHomeFrame(4, 7.5, 58, 29);
const QRectF kExportFrame(264, 6.5, 52, 30);
const QRectF kContentFrame(0, 44, 320, 436);
// When an ad arrives the content moves up from y 44 to y 20 and keeps its 436-point height.
const QRectF kContentFrameWithAd(0, 20, 320, 436);
const QRectF kControlBarFrame(275, 38, 33, 360);
// In free mode Switch sits as far down as in template mode, below one button fewer.
constexpr float kFreeSwitchExtraInterval = 58;
constexpr double kAdMoveSeconds = 0.3;
// Black at alpha 128 of 255; used behind the export popover and behind the content while editing.
const QColor kMaskColor(0, 0, 0, 128);
// The animation names, which animationDidStopFinished uses to tell the finished animations apart.
const QString kShake = QStringLiteral("shake");
const QString kPush = QStringLiteral("push");
const QString kZoomOut = QStringLiteral("zoomOut");
// The shake stand-in reports a jolt this strong along one axis.
constexpr double kDesktopShake = 2.5;

}  // namespace

// Static: it sets the source used by PJCollagePhoto, not a setting of one screen.
void PhotoJigsawViewController::setLocationSource(LocationSource source) {
    PJCollagePhoto::setLocationSource(std::move(source));
}

PhotoJigsawViewController::PhotoJigsawViewController(QObject* parent)
    : PhotoCollageScreen(parent), m_barSource(new PJControlBarSource(this)) {
    // The desktop has no memory warnings of its own; whoever posts one reaches this screen too.
    NotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(ApplicationDidReceiveMemoryWarningNotification),
        [this](const Notification&) { didReceiveMemoryWarning(); });
}

// Cutting the shake connection and cancelling a pending background load keeps them from acting on
// this screen after it is gone.
PhotoJigsawViewController::~PhotoJigsawViewController() {
    setAccelerometerEnabled(false);
    if (m_backgroundWorker) {
        m_backgroundWorker->cancel();
    }
}

// The segment index plus one: template (segment 0) gives 1 and free (segment 1) gives 2. Before
// the switch exists the result is 1.
int PhotoJigsawViewController::mode() const {
    return (m_modeSegmentedControl ? m_modeSegmentedControl->selectedSegmentIndex() : 0) + 1;
}

void PhotoJigsawViewController::loadView() {
    auto* root = new View(kScreenFrame);
    PublicStyleManager& style = PublicStyleManager::sharedPublicStyleManager();
    // The lock view is added first and so sits at the back. lockControlsWithMaskColor brings it to
    // the front to cover the screen.
    m_lockView = new View(root->bounds());
    m_lockView->setBackgroundColor(Qt::transparent);
    m_lockView->setHidden(true);
    root->addSubview(m_lockView);

    auto* background = new ImageView(root->bounds());
    background->setImage(
        style.getStyledImageWithTypeWithType(QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));
    root->addSubview(background);

    m_contentView = new View(kContentFrame);
    m_contentView->setBackgroundColor(Qt::transparent);
    // Hidden until viewWillAppear, and hidden again whenever another screen or picker covers this
    // one.
    m_contentView->setHidden(true);
    root->addSubview(m_contentView);
    m_controlBar = new PJControlBar(kControlBarFrame);
    m_controlBar->setBackgroundColor(Qt::transparent);
    m_contentView->addSubview(m_controlBar);

    buildTopBar(root);
    setView(root);
    // buildTopBar has run by now, so the mode() used by reloadControlBar reads the real switch.
    m_controlBar->setDataSource(m_barSource);
    m_controlBar->setDelegate(m_barSource);
    reloadControlBar();
}

void PhotoJigsawViewController::buildTopBar(View* root) {
    ImageView* topBar = makeTopBar(kTopBarFrame);
    root->addSubview(topBar);

    m_modeSegmentedControl = new PJSegmentedControl;
    m_modeSegmentedControl->setTitles(
        {localizedString(QStringLiteral("Template")), localizedString(QStringLiteral("Free"))});
    m_modeSegmentedControl->setSelectedImages({getUIImageByName(QStringLiteral("msz_btn_bg")),
                                               getUIImageByName(QStringLiteral("msy_btn_bg"))});
    // The normal pictures go through the setter that also lays out.
    m_modeSegmentedControl->setnormalImages({getUIImageByName(QStringLiteral("msz_btn_bg1")),
                                             getUIImageByName(QStringLiteral("msz_btn1"))});
    // The index is set last because layout does nothing while it is -1. This call builds the two
    // buttons and gives the control its size.
    m_modeSegmentedControl->setSelectedSegmentIndex(0);
    // Centred only after layout has sized the control; done earlier, a zero size would have been
    // centred.
    m_modeSegmentedControl->setCenter(kTopBarFrame.center());
    m_modeSegmentedControl->setDelegate(this);
    topBar->addSubview(m_modeSegmentedControl);

    // Shown in place of the switch and the bar buttons while editing.
    m_editingTextLabel = makeTitleBarLabel(kEditingTitleFrame, QStringLiteral("Editing"));
    m_editingTextLabel->setHidden(true);
    topBar->addSubview(m_editingTextLabel);

    m_leftTitleBarButton =
        makeTitleBarButton(kHomeFrame, QStringLiteral("fhj_btn"), QStringLiteral("Home"));
    m_leftTitleBarButton->addTarget(
        this, [this] { backToMenu(); }, ControlEvent::TouchUpInside);
    topBar->addSubview(m_leftTitleBarButton);
    m_rightTitleBarButton =
        makeTitleBarButton(kExportFrame, QStringLiteral("fx_btn"), QStringLiteral("ExportJig"));
    m_rightTitleBarButton->addTarget(
        this, [this] { exportCollage(); }, ControlEvent::TouchUpInside);
    topBar->addSubview(m_rightTitleBarButton);
}

void PhotoJigsawViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    m_contentView->setHidden(false);
    // Locked (the export popover is up) or editing: shakes stay off until that ends.
    if (mayTakeShakes()) {
        setAccelerometerEnabled(true);
    }
}

void PhotoJigsawViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Only the first appearance loads; a later return from a modal screen or picker does not
    // reload.
    if (!m_bFirst) {
        return;
    }
    m_bFirst = false;
    showAdvertisement();
    firstLoad();
}

void PhotoJigsawViewController::showAdvertisement() {
    m_adBannerDelegate = new SystemAdBannerDelegate(this);
    m_adBannerDelegate->setSuperView(view());
    m_adBannerDelegate->setSuperViewController(this);
    m_adBannerDelegate->setIsAtBottom(true);
    m_adBannerDelegate->loadAdBannerView();
}

void PhotoJigsawViewController::didReceiveAdView() {
    View* content = m_contentView;
    // The content slides up over kAdMoveSeconds to make room for the banner.
    Animation::animate(kAdMoveSeconds, [content] { content->setFrame(kContentFrameWithAd); });
}

void PhotoJigsawViewController::firstLoad() {
    PstActivityIndicator::currentIndicator()->displayActivity(
        localizedString(QStringLiteral("Initializing...")));
    // The installed-resource index is read here, on the main thread; the worker reads the
    // template files (on first use) and decodes the one chosen picture.
    const std::optional<QString> path = pjbackgrounds::randomBgImagePathWithType(mode());
    // Shared so the worker can write the picture and the finish step can read it; both lambdas
    // hold it.
    auto background = std::make_shared<QImage>();
    m_backgroundWorker = Worker::start(
        this,
        [path, background](WorkerToken&) {
            (void)PJTemplateManage::getInstance();
            // With no background for the mode, the sketchpad is built with a null picture.
            if (path) {
                *background = pjbackgrounds::loadBkImage(*path);
            }
        },
        [this, background] { finishFirstLoad(*background); });
}

void PhotoJigsawViewController::finishFirstLoad(const QImage& background) {
    m_pad = new PJSketchpad(kCanvasFrame);
    m_pad->setBackgroundImage(background);
    m_contentView->addSubview(m_pad);
    // Photos handed in before the sketchpad existed are applied once, get a template, and are then
    // dropped from the list.
    if (!m_defaultImages.isEmpty()) {
        m_pad->setAllImages(m_defaultImages);
        loadTemplates();
        m_defaultImages.clear();
    }
    PJLayerAnimation::addAnimationForKey(m_pad, PJAnimation::popoverAnimation(),
                                         QStringLiteral("popover2"));
    PstActivityIndicator::currentIndicator()->hide();
    // Reached only after the worker finishes, so m_loading covers the whole first load.
    m_loading = false;
}

void PhotoJigsawViewController::loadRandomBackground() {
    // A load still running is cancelled, and the mode check below drops a late result.
    if (m_backgroundWorker) {
        m_backgroundWorker->cancel();
    }
    // The mode at request time is kept so that the finish step can compare it with the current
    // mode.
    const int wanted = mode();
    const std::optional<QString> path = pjbackgrounds::randomBgImagePathWithType(wanted);
    // A mode with no background clears the picture at once instead of keeping the old mode's
    // picture.
    if (!path) {
        m_pad->setBackgroundImage(QImage());
        return;
    }
    auto background = std::make_shared<QImage>();
    m_backgroundWorker = Worker::start(
        this, [path, background](WorkerToken&) { *background = pjbackgrounds::loadBkImage(*path); },
        [this, background, wanted] {
            // A later mode change has its own background coming.
            if (m_pad && mode() == wanted) {
                m_pad->setBackgroundImage(*background);
            }
        });
}

bool PhotoJigsawViewController::hasTemplatesForMode(int segment) const {
    // Any mode is allowed with no photos. Otherwise there must be templates for exactly that photo
    // count; for example, 5 photos in free mode need a non-empty entry under key 5 of
    // freeTemplates.
    const auto photos = static_cast<unsigned long>(m_pad ? m_pad->allImages().size() : 0);
    if (photos == 0) {
        return true;
    }
    const std::shared_ptr<PJTemplateManage> templates = PJTemplateManage::getInstance();
    if (segment == PJSketchpad::ModeModel) {
        const auto found = templates->modelTemplates().find(photos);
        return found != templates->modelTemplates().end() && !found->second.empty();
    }
    const auto found = templates->freeTemplates().find(photos);
    return found != templates->freeTemplates().end() && !found->second.empty();
}

void PhotoJigsawViewController::loadTemplates() {
    if (!m_pad || m_pad->allImages().isEmpty()) {
        return;
    }
    const auto n = static_cast<unsigned long>(m_pad->allImages().size());
    if (mode() == pjbackgrounds::kModelMode) {
        const PJModelTemplate picked = PJTemplateManage::randomModelTemplate(n);
        // The random pick is used only when it is for exactly n photos; otherwise the current
        // layout stays.
        if (picked.photos == n) {
            m_pad->loadModelTemplate(&picked);
        }
    } else {
        const PJFreeTemplate picked = PJTemplateManage::randomFreeTemplate(n);
        if (picked.photos == n) {
            m_pad->loadFreeTemplate(&picked);
        }
    }
}

void PhotoJigsawViewController::buttonRandomResult() {
    if (!m_pad) {
        return;
    }
    // The controls are locked without a mask; the new template loads and the lock lifts when the
    // push animation finishes.
    lockControlsWithMaskColor(true, false);
    auto animation = PJAnimation::pushAnimation();
    animation->setName(kPush);
    animation->setDelegate(this);
    PJLayerAnimation::addAnimationForKey(m_pad, animation, kPush);
}

void PhotoJigsawViewController::shakeRandomResult() {
    if (!m_pad) {
        return;
    }
    // Same path as the switch button, with the shake animation.
    lockControlsWithMaskColor(true, false);
    auto animation = PJAnimation::shakeAnimation();
    animation->setName(kShake);
    animation->setDelegate(this);
    PJLayerAnimation::addAnimationForKey(m_pad, animation, kShake);
}

void PhotoJigsawViewController::accelerometerDidAccelerate(double x, double y, double z) {
    if (!m_accelerometerEnabled) {
        return;
    }
    // A jolt above the threshold on any one axis counts as a shake.
    if (std::abs(x) > kShakeThreshold || std::abs(y) > kShakeThreshold ||
        std::abs(z) > kShakeThreshold) {
        shakeRandomResult();
    }
}

void PhotoJigsawViewController::setAccelerometerEnabled(bool enabled) {
    m_accelerometerEnabled = enabled;
    // Any earlier connection is cut first, so repeated calls never leave two connections.
    disconnect(m_shakeConnection);
    if (!enabled) {
        return;
    }
    // With no key window nothing is connected, even though the flag is on.
    if (Window* window = Window::keyWindow()) {
        m_shakeConnection = connect(window, &Window::shakeMotion, this, [this] {
            // Only the screen on top takes shakes: not while it presents another one.
            if (!presentedViewController()) {
                accelerometerDidAccelerate(0, 0, kDesktopShake);
            }
        });
    }
}

bool PhotoJigsawViewController::mayTakeShakes() const {
    // Shakes are allowed only when the screen is unlocked, presents nothing, and the sketchpad is
    // not being edited.
    return !m_locked && !presentedViewController() && !(m_pad && m_pad->bEdit());
}

void PhotoJigsawViewController::lockControlsWithMaskColor(bool lock, bool mask) {
    m_locked = lock;
    if (lock) {
        m_lockView->setHidden(false);
        view()->bringSubviewToFront(m_lockView);
        // The export popover asks for the mask; the shake and push animations lock with a clear
        // view.
        m_lockView->setBackgroundColor(mask ? kMaskColor : QColor(Qt::transparent));
        setAccelerometerEnabled(false);
    } else {
        m_lockView->setHidden(true);
        view()->sendSubviewToBack(m_lockView);
        // Unlocking turns shakes back on only if editing or a presented screen is not still
        // holding them off.
        setAccelerometerEnabled(mayTakeShakes());
    }
}

void PhotoJigsawViewController::animationDidStopFinished(PJLayerAnimation* animation,
                                                         bool finished) {
    // Only a finished animation moves on to the next step.
    if (!finished || !animation) {
        return;
    }
    const QString name = animation->name();
    if (name == kShake || name == kPush) {
        // The template loads only now, after the animation, and then the controls unlock.
        loadTemplates();
        lockControlsWithMaskColor(false, false);
    } else if (name == kZoomOut) {
        if (m_exportView) {
            // The zoom-out is the popover's closing; the popover leaves the view but is kept for
            // the next Export.
            m_exportView->removeFromSuperview();
            PJLayerAnimation::removeAnimationForKey(m_exportView, kZoomOut);
        }
        lockControlsWithMaskColor(false, false);
    }
}

void PhotoJigsawViewController::thePJSegmentedControlValueChanged(PJSegmentedControl* control) {
    const int segment = control->selectedSegmentIndex();
    if (!hasTemplatesForMode(segment)) {
        // No template of that kind for this many photos: the switch goes back.
        log(QStringLiteral("No %1 template for %2 photos")
                .arg(segment == PJSketchpad::ModeModel ? QStringLiteral("model")
                                                       : QStringLiteral("free"))
                .arg(m_pad->allImages().size()));
        // setSelectedSegmentIndex does not call the delegate, so flipping back does not loop. The
        // photo count here is above zero, so m_pad exists.
        control->setSelectedSegmentIndex(1 - segment);
        return;
    }
    loadTemplates();
    reloadControlBar();
    // Before the first load finishes there is no sketchpad, so there is no background to change.
    if (m_pad) {
        loadRandomBackground();
    }
}

void PhotoJigsawViewController::reloadControlBar() {
    // Each bar button has a title, its art, its action and a spacing value passed to the bar.
    const ControlButton add(
        QStringLiteral("添加"), QStringLiteral("tj_btn"), [this] { addPhotos(); }, 0);
    const ControlButton background(
        QStringLiteral("边框"), QStringLiteral("bk_btn"), [this] { changeBackground(); }, 25);
    const ControlButton editing(
        QStringLiteral("编辑"), QStringLiteral("tx_btn"), [this] { edit(); }, 25);
    ControlButton change(
        QStringLiteral("切换"), QStringLiteral("hg_bg"), [this] { buttonRandomResult(); }, 80);
    const ControlButton done(
        QStringLiteral("完成"), QStringLiteral("dg_btn"), [this] { editComplete(); }, 0);
    const ControlButton cancel(
        QStringLiteral("取消"), QStringLiteral("dc_btn"), [this] { editCancel(); }, 25);
    if (mode() == pjbackgrounds::kModelMode) {
        // Done and Cancel replace the normal buttons only while editing in template mode.
        if (m_pad && m_pad->bEdit()) {
            m_barSource->setButtons({done, cancel});
        } else {
            m_barSource->setButtons({add, background, editing, change});
        }
    } else {
        // Free mode has no edit button, so the switch button's interval grows from 80 to 138 to
        // keep it level with template mode.
        change.setInterval(change.interval() + kFreeSwitchExtraInterval);
        m_barSource->setButtons({add, background, change});
    }
    m_controlBar->reload();
}

void PhotoJigsawViewController::edit() {
    // Editing exists only in template mode and needs a sketchpad.
    if (!m_pad || mode() != pjbackgrounds::kModelMode) {
        return;
    }
    m_contentView->setBackgroundColor(kMaskColor);
    m_leftTitleBarButton->setHidden(true);
    m_rightTitleBarButton->setHidden(true);
    m_modeSegmentedControl->setHidden(true);
    m_editingTextLabel->setHidden(false);
    // Shakes stay off until endEdit.
    setAccelerometerEnabled(false);
    m_pad->willBeginEdit();
    reloadControlBar();
}

void PhotoJigsawViewController::editComplete() {
    endEdit(true);
}

void PhotoJigsawViewController::editCancel() {
    endEdit(false);
}

void PhotoJigsawViewController::endEdit(bool save) {
    m_contentView->setBackgroundColor(Qt::transparent);
    m_leftTitleBarButton->setHidden(false);
    m_rightTitleBarButton->setHidden(false);
    m_modeSegmentedControl->setHidden(false);
    m_editingTextLabel->setHidden(true);
    // Shakes turn back on here without checking the lock or a presented screen.
    setAccelerometerEnabled(true);
    if (m_pad) {
        m_pad->willEndEditWithSave(save);
    }
    reloadControlBar();
}

void PhotoJigsawViewController::changeBackground() {
    // Content and shakes are off while the list is up; viewWillAppear brings them back when it
    // closes.
    m_contentView->setHidden(true);
    setAccelerometerEnabled(false);
    auto* list = new PJBgImageListViewController;
    list->setType(mode());
    list->setDelegate(this);
    presentModalViewControllerAnimated(new NavigationController(list), true);
}

void PhotoJigsawViewController::bgImageListViewControllerDidSelectImage(const QImage& image) {
    if (m_pad) {
        m_pad->setBackgroundImage(image);
    }
}

void PhotoJigsawViewController::addPhotos() {
    setAccelerometerEnabled(false);
    m_contentView->setHidden(true);
    // Any earlier picker is deleted before a new one is made.
    delete m_picker;
    m_picker = new QmvMultiImagePicker(this);
    m_picker->setDelegate(this);
    m_picker->setCollageLimits();
    if (m_pad) {
        // The picker starts with the current photos selected.
        m_picker->setDefaultImages(m_pad->allImages());
    }
    m_picker->show();
}

void PhotoJigsawViewController::multiImagePickerDidFinishLoadImages(QmvMultiImagePicker* picker,
                                                                    const QList<QImage>& images) {
    Q_UNUSED(picker);
    if (!m_pad) {
        return;
    }
    // New photos get a fresh random template in the current mode.
    m_pad->setAllImages(images);
    loadTemplates();
}

void PhotoJigsawViewController::backToMenu() {
    // The content is hidden before the pop so it does not show during the transition.
    m_contentView->setHidden(true);
    if (NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

void PhotoJigsawViewController::didReceiveMemoryWarning() {
    ViewController::didReceiveMemoryWarning();
    // Only while the popover is off screen is this screen its one holder.
    if (m_exportView && !m_exportView->superview()) {
        delete m_exportView;
    }
}

// Export

void PhotoJigsawViewController::exportCollage() {
    if (!m_pad) {
        return;
    }
    // Made once and kept, so later exports reuse the same popover.
    if (!m_exportView) {
        m_exportView = new PJExportView;
        m_exportView->setDelegate(this);
        m_exportView->setParent(this);
    }
    // The masked lock dims the screen behind the popover and turns shakes off.
    lockControlsWithMaskColor(true, true);
    view()->addSubview(m_exportView);
    PJLayerAnimation::addAnimationForKey(m_exportView, PJAnimation::popoverAnimation(),
                                         QStringLiteral("popover"));
}

void PhotoJigsawViewController::exportViewCancelButtonPressed(PJExportView* exportView) {
    // The popover is only removed, and the controls unlocked, when this animation finishes.
    auto animation = PJAnimation::zoomOutAnimation();
    animation->setName(kZoomOut);
    animation->setDelegate(this);
    PJLayerAnimation::addAnimationForKey(exportView, animation, kZoomOut);
}

void PhotoJigsawViewController::exportViewSaveButtonPressed(PJExportView* exportView) {
    // A second Save during a save is dropped, but the popover still closes.
    if (!m_saving) {
        m_saving = true;
        // The screenshot is taken on the main thread; only the write runs on the worker.
        const QImage picture = m_pad->screenshot();
        auto result = std::make_shared<SavedPhotosAlbum::SaveResult>();
        Worker::start(
            this,
            [picture, result](WorkerToken&) { *result = SavedPhotosAlbum::saveImage(picture); },
            [this, result] {
                // Success is passed on as an empty error string.
                imageDidFinishSavingWithError(result->saved ? QString() : result->error);
            });
    }
    exportViewCancelButtonPressed(exportView);
}

void PhotoJigsawViewController::imageDidFinishSavingWithError(const QString& error) {
    m_saving = false;
    // A non-empty string means the save failed; it is logged and shown as a failure.
    if (!error.isEmpty()) {
        log(QStringLiteral("Error: the collage could not be saved: %1").arg(error));
        PstActivityIndicator::currentIndicator()->displayCompleted(
            localizedString(QStringLiteral("expt failed")));
        return;
    }
    PstActivityIndicator::currentIndicator()->displayCompleted(
        localizedString(QStringLiteral("Saved!")));
}

void PhotoJigsawViewController::exportViewSaveToDocButtonPressed(PJExportView* exportView) {
    Q_UNUSED(exportView);
    // Ignored while another screen is presented or when no album chooser is registered. In both
    // cases the popover stays open.
    if (presentedViewController()) {
        return;
    }
    auto* albums = ClassRegistry::create<AlbumSelectController>(albumnames::kAlbumSelectController);
    if (!albums) {
        return;
    }
    albums->setDelegate(this);
    presentModalViewControllerAnimated(new NavigationController(albums), true);
}

std::shared_ptr<COImage> PhotoJigsawViewController::getCOImageFromUIImage(
    const QImage& image) const {
    return PJCollagePhoto::make(image);
}

void PhotoJigsawViewController::albumSelectedWithController(
    const std::shared_ptr<AlbumFolderDO>& album, AlbumSelectController* controller) {
    Q_UNUSED(controller);
    PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
    loading.showMessageWithIndicator(
        localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbum")));
    // The import runs in this call. If the screen is destroyed during it, nothing further is
    // touched.
    const QPointer<PhotoJigsawViewController> self(this);
    const bool filed = m_pad && AlbumService().importPhotoIntoAlbum(
                                    getCOImageFromUIImage(m_pad->screenshot()), album);
    if (!self) {
        return;
    }
    // The home albums are told to reload even when the import failed.
    NotificationCenter::defaultCenter().postNotificationName(
        shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS);
    // Closes the album chooser, if it is still up.
    if (presentedViewController()) {
        dismissModalViewControllerAnimated(true);
    }
    loading.dismissLoadingViewWithMessage();
    // Only a failure shows a message; a successful import shows none here.
    if (!filed) {
        log(QStringLiteral("Error: the collage could not be filed into the album"));
        PstActivityIndicator::currentIndicator()->displayCompleted(
            localizedString(QStringLiteral("expt failed")));
    }
}

void PhotoJigsawViewController::exportViewShareButtonPressed(PJExportView* exportView) {
    // The popover closes first; the share dialog opens over the screen.
    exportViewCancelButtonPressed(exportView);
    // The content and shakes come back in viewWillAppear when the dialog closes.
    ShareDialogOpener::present(this, m_pad->screenshot(), [this] {
        m_contentView->setHidden(true);
        setAccelerometerEnabled(false);
    });
}
