/*
 * Runs the home screen. It builds a fixed layout of background, tile area, separators and buttons,
 * puts a grid tile view in the tile area with itself as data source, and answers that view through
 * its HomeAlbumTiles member. It is also the tiles' delegate and the covers' delegate: a tap opens
 * the album browser, the album form or the promotion, and arriving covers refill the tiles. The
 * buttons present other screens by registered class name. The quick-edit path keeps a temporary
 * photo and opens the editor with it. The album list is reread on the reload notification and
 * after an album is added or edited.
 */
#include "album/home/HomeController.h"

#include <QTimer>
#include <QUrl>

#include "album/AlbumNames.h"
#include "album/browser/AlbumBrowserSupport.h"
#include "album/browser/AlbumImageBrowserController.h"
#include "album/edit/AlbumFolderEditInfoController.h"
#include "album/edit/AlbumFolderSortController.h"
#include "album/edit/PubEntranceViewController.h"
#include "album/home/AlbumHomeGridStyleButtonItemView.h"
#include "album/home/AlbumHomeGridStyleView.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "d2d/D2DNames.h"
#include "jigsaw/JigsawNames.h"
#include "jigsaw/screen/QmvMultiImagePicker.h"
#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "share/ShareNames.h"
#include "share/services/quivra/PstQuivraCheckService.h"
#include "shell/ShellNames.h"
#include "shell/base/PhotoCollageScreen.h"
#include "shell/image/COImage.h"
#include "shell/lock/PasswordCheck.h"
#include "shell/lock/SecurityViewController.h"
#include "shell/notices/MakerSettings.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/ModalAlert.h"
#include "shell/widgets/PubLoadingView.h"
#include "shell/widgets/PubPresentModalMng.h"

using namespace platform;

namespace {

// The screen's layout: the whole window (status and navigation bars are hidden), the tiles on
// top, two separator lines, the two large buttons with their captions, then a row of four.
const QRectF kScreenFrame(0, 0, Window::kScreenWidth, Window::kScreenHeight);
// The tile area matches the tile view's size of 320 by 304, and the two separators sit right
// beneath it.
const QRectF kAlbumParentFrame(0, 0, 320, 304);
const QRectF kBgLineFrame(0, 304, 320, 2);
const QRectF kBgLine2Frame(0, 306, 320, 2);
const QRectF kQuickEditButtonFrame(44, 316, 72, 72);
const QRectF kQuickEditLabelFrame(20, 388, 120, 20);
const QRectF kJigButtonFrame(204, 316, 72, 72);
const QRectF kJigLabelFrame(180, 388, 120, 20);
const QRectF kNewImageFrame(252, 312, 34, 18);
const QRectF kSettingButtonFrame(18, 422, 44, 44);
const QRectF kD2dButtonFrame(98, 422, 44, 44);
const QRectF kEditAlbumButtonFrame(178, 422, 44, 44);
const QRectF kShareButtonFrame(258, 422, 44, 44);
const QColor kCaptionColor(255, 244, 222);
const QColor kCaptionShadowColor(60, 30, 10, 200);

// The photo-sharing application's hand-over address (its store page is a build setting).
const QString kQuivraUrlFormat = QStringLiteral("QUIVRA:%1");
const QString kQuivraCallWord = QStringLiteral("DornvaleNew");

// The screens opened from here, by class name.
const QString kSettingScreen = shellnames::kPubSettingController;
const QString kAlbumSortScreen = albumnames::kAlbumFolderSortController;
const QString kAlbumFormScreen = albumnames::kAlbumFolderEditInfoController;
const QString kDeviceLinkScreen = d2dnames::kIPhoneCommunicationTabController;
const QString kShareScreen = sharenames::kPubShareController;
const QString kPhotoSourceScreen = albumnames::kPubEntranceViewController;
const QString kBrowserScreen = albumnames::kAlbumImageBrowserController;
const QString kCollageScreen = jigsawnames::kPhotoJigsawViewController;

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

Button* makeButton(const QRectF& frame, const QString& normal, const QString& highlighted) {
    auto* button = new Button(frame);
    button->setImageForState(styled(normal), ControlState::Normal);
    // An empty highlighted name sets no highlighted picture, so the button keeps only its normal
    // one.
    if (!highlighted.isEmpty()) {
        button->setImageForState(styled(highlighted), ControlState::Highlighted);
    }
    return button;
}

Label* makeCaption(const QRectF& frame, const QString& key) {
    auto* label = new Label(frame);
    label->setText(localizedString(key));
    label->setFont(Font::boldSystemFontOfSize(14));
    label->setTextColor(kCaptionColor);
    label->setShadowColor(kCaptionShadowColor);
    label->setShadowOffset(QPointF(0, 1));
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

}  // namespace

// Asks the theme to read ahead the screen's pictures plus three parts for each frame style, with
// names built as "Home/ma_xc<style>_<part>". Style 2's "bg" part, for example, becomes
// "Home/ma_xc2_bg"; the six styles add 18 names in all.
void HomeController::prefetchArt() {
    // What the screen and its first page of tiles draw, the background (the largest; a name with
    // its extension keeps it) first; a picture missing here is read when asked for, as any other.
    QStringList names{QStringLiteral("ma_all_bk.jpg"),        QStringLiteral("Home/JigSaw/zbj_btn"),
                      QStringLiteral("Home/JigSaw/zbj_btn1"), QStringLiteral("Home/JigSaw/ybt_btn"),
                      QStringLiteral("Home/JigSaw/ybt_btn1"), QStringLiteral("Home/ma_sz_btn"),
                      QStringLiteral("D2D/ma_jh_btn"),        QStringLiteral("D2D/ma_jh_btn1"),
                      QStringLiteral("Home/ma_wjtz_btn"),     QStringLiteral("Home/ma_yqtj_btn"),
                      QStringLiteral("Home/ma_dt_bg"),        QStringLiteral("Home/ma_sz_bg"),
                      QStringLiteral("Home/mtyt_ic"),         QStringLiteral("Home/ma_xcu_btn1"),
                      QStringLiteral("Home/quivra_zi"),       QStringLiteral("ma_all_light_line"),
                      QStringLiteral("ma_all_light_line2"),   QStringLiteral("Home/JigSaw/new")};
    for (int style = 1; style <= AlbumHomeGridStyleView::kFrameStyleCount; ++style) {
        for (const char* part : {"btn", "btn1", "bg"}) {
            names.append(QStringLiteral("Home/ma_xc%1_%2").arg(style).arg(QLatin1String(part)));
        }
    }
    PublicStyleManager& styles = PublicStyleManager::sharedPublicStyleManager();
    styles.prefetchStyledImages(names);
}

// Passes itself twice, because HomeAlbumTiles takes it both as the tiles' delegate and as the
// covers' delegate.
HomeController::HomeController(QObject* parent) : ViewController(parent), m_tiles(this, this) {
    // The first frame shows the tiles without their covers either way; the covers' loaders wait
    // for it rather than slow it (viewDidAppear).
    m_tiles.holdCoverLoads();
    // The album list is read here, so it is ready when the tile view asks for its item count as it
    // loads.
    m_tiles.readAlbums();
}

HomeController::~HomeController() = default;

// Rereads the list and, once the tile view exists, rebuilds its pages for the new count.
void HomeController::reloadAlbums() {
    m_tiles.readAlbums();
    if (m_albumItemView) {
        m_albumItemView->reloadData();
    }
}

// Builds only the frames; the pictures, the tile view and the button actions come later, in
// loadUI. The background is added first so everything else draws over it.
void HomeController::loadView() {
    auto* root = new View(kScreenFrame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);

    m_bgImageView = new ImageView(kScreenFrame);
    m_bgImageView->setContentMode(ContentMode::ScaleAspectFill);
    m_bgImageView->setClipsToBounds(true);
    m_bgImageView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_bgImageView);

    m_albumParentView = new View(kAlbumParentFrame);
    root->addSubview(m_albumParentView);
    m_bgLineImageView = new ImageView(kBgLineFrame);
    root->addSubview(m_bgLineImageView);
    m_bgLineImageView2 = new ImageView(kBgLine2Frame);
    root->addSubview(m_bgLineImageView2);

    m_quickEditButton = makeButton(kQuickEditButtonFrame, QStringLiteral("Home/JigSaw/zbj_btn"),
                                   QStringLiteral("Home/JigSaw/zbj_btn1"));
    m_jigButton = makeButton(kJigButtonFrame, QStringLiteral("Home/JigSaw/ybt_btn"),
                             QStringLiteral("Home/JigSaw/ybt_btn1"));
    m_settingButton = makeButton(kSettingButtonFrame, QStringLiteral("Home/ma_sz_btn"), {});
    m_d2dButton = makeButton(kD2dButtonFrame, QStringLiteral("D2D/ma_jh_btn"),
                             QStringLiteral("D2D/ma_jh_btn1"));
    m_editAlbumButton = makeButton(kEditAlbumButtonFrame, QStringLiteral("Home/ma_wjtz_btn"), {});
    m_shareButton = makeButton(kShareButtonFrame, QStringLiteral("Home/ma_yqtj_btn"), {});
    m_quickEditLabel = makeCaption(kQuickEditLabelFrame, QStringLiteral("Quick Edit"));
    m_jigLabel = makeCaption(kJigLabelFrame, QStringLiteral("Photos Wall"));
    m_newImageView = new ImageView(kNewImageFrame);
    // Views added later draw above earlier ones where they overlap, as m_newImageView does over
    // the collage button.
    for (View* view : std::initializer_list<View*>{m_quickEditButton, m_quickEditLabel, m_jigButton,
                                                   m_jigLabel, m_newImageView, m_settingButton,
                                                   m_d2dButton, m_editAlbumButton, m_shareButton}) {
        root->addSubview(view);
    }
    setView(root);
}

void HomeController::viewDidLoad() {
    // loadUI fills the views that loadView made, so it runs first here.
    loadUI();
    // The reload notification rereads the album list and rebuilds the tile pages.
    NotificationCenter::defaultCenter().addObserver(
        this, shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS,
        [this](const Notification&) { reloadAlbums(); });
    PstQuivraCheckService::sharedService()->sendRequest();
}

void HomeController::loadUI() {
    // Set before the tile view exists, because loading the tile view already fills tiles, and an
    // album without photos shows this picture.
    m_tiles.setDefaultAlbumImage(styled(QStringLiteral("Home/ma_dt_bg")));

    // The data source goes in first so the tile view builds its pages as its view loads.
    m_albumItemView = new AlbumHomeGridStyleView(this);
    m_albumItemView->setDataSource(this);
    View* tiles = m_albumItemView->view();
    tiles->setFrame(QRectF(QPointF(0, 0), kAlbumParentFrame.size()));
    m_albumParentView->addSubview(tiles);

    // The background is a JPEG, asked for by name and type; the prefetch list names it
    // "ma_all_bk.jpg".
    m_bgImageView->setImage(
        PublicStyleManager::sharedPublicStyleManager().getStyledImageWithTypeWithType(
            QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));
    m_bgLineImageView->setImage(styled(QStringLiteral("ma_all_light_line")));
    m_bgLineImageView2->setImage(styled(QStringLiteral("ma_all_light_line2")));
    m_newImageView->setImage(styled(QStringLiteral("Home/JigSaw/new")));

    m_quickEditButton->addTarget(
        this, [this] { factoryButtonClicked(); }, ControlEvent::TouchUpInside);
    m_jigButton->addTarget(
        this, [this] { openJigSaw(); }, ControlEvent::TouchUpInside);
    m_settingButton->addTarget(
        this, [this] { settingButtonClicked(); }, ControlEvent::TouchUpInside);
    m_d2dButton->addTarget(
        this, [this] { d2dButtonClicked(); }, ControlEvent::TouchUpInside);
    m_editAlbumButton->addTarget(
        this, [this] { editButtonClicked(); }, ControlEvent::TouchUpInside);
    m_shareButton->addTarget(
        this, [this] { shareButtonClicked(); }, ControlEvent::TouchUpInside);
}

void HomeController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The home screen hides the status bar each time it appears.
    Application::sharedApplication().setStatusBarHidden(true);
}

// Starts the held cover loads after the window's first frame, or at once when that frame is
// already drawn or there is no window; the single-shot connection runs at most once.
void HomeController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Window* window = view()->window();
    if (window != nullptr && !window->hasDrawnFirstFrame()) {
        connect(
            window, &Window::firstFrameDrawn, this, [this] { m_tiles.releaseCoverLoads(); },
            Qt::SingleShotConnection);
    } else {
        m_tiles.releaseCoverLoads();
    }
}

int HomeController::numberOfItems() {
    return m_tiles.numberOfItems();
}

void HomeController::itemAtIndex(AlbumItemButton* tile, int index) {
    // Passes the grid view so that album tiles get their frame style.
    m_tiles.fillTile(tile, index, m_albumItemView);
}

void HomeController::COImageDidLoadedIconPhoto(const std::shared_ptr<COImage>& image) {
    (void)image;
    // Covers arrive one by one from their loaders, often many in one pass of the event loop (at
    // launch, all of them): the tiles are filled again once for all that came.
    if (m_coverRefillQueued) {
        return;
    }
    // Example: ten covers arriving in one pass set the flag on the first and queue one zero-delay
    // refill. The flag is cleared inside that refill, so covers arriving later queue another.
    m_coverRefillQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_coverRefillQueued = false;
        if (m_albumItemView) {
            m_albumItemView->reloadData();
        }
    });
}

// Item 0 is the promotion, and an album tile stores index - 1 as the album's position, so item 3
// is album 2. The lock is marked as needed before the browser opens.
void HomeController::itemSelected(int index) {
    const HomeAlbumTiles::Item item = m_tiles.itemAt(index);
    if (item == HomeAlbumTiles::Item::Promotion) {
        showDirudude();
    } else if (item == HomeAlbumTiles::Item::AddAlbum) {
        addButtonClicked();
    } else {
        m_selectedAlbumIndex = index - 1;
        PubDataObjectCache::sharedPubDataObjectCache().runtimeStatusDO()->setNeedLock(true);
        showAlbumBrowser();
    }
}

std::shared_ptr<AlbumFolderDO> HomeController::albumForBrowse() const {
    const std::shared_ptr<AlbumList> albums = m_tiles.albums();
    // Checks the stored position against the list as it is now, which may have shrunk since the
    // tap; an out-of-range position gives nullptr.
    if (m_selectedAlbumIndex < 0 || m_selectedAlbumIndex >= albums->size()) {
        return nullptr;
    }
    return albums->at(m_selectedAlbumIndex);
}

void HomeController::finishAddOrEditAlbum(const std::shared_ptr<AlbumFolderDO>& album) {
    (void)album;
    reloadAlbums();
}

// Wraps the screen in a navigation controller with the given bar visibility and transition style,
// and presents it animated.
void HomeController::presentInNavigation(ViewController* screen, bool barHidden,
                                         ModalTransitionStyle style) {
    auto* navigation = new NavigationController(screen);
    navigation->setNavigationBarHidden(barHidden);
    navigation->setModalTransitionStyle(style);
    presentModalViewControllerAnimated(navigation, true);
}

void HomeController::settingButtonClicked() {
    // A class name the registry does not know gives nullptr, and then the button does nothing.
    if (ViewController* screen = ClassRegistry::create<ViewController>(kSettingScreen)) {
        presentInNavigation(screen, false, ModalTransitionStyle::FlipHorizontal);
    }
}

void HomeController::editButtonClicked() {
    if (auto* screen = ClassRegistry::create<AlbumFolderSortController>(kAlbumSortScreen)) {
        // The sort screen reports back to this screen, its delegate.
        screen->setDelegate(this);
        presentInNavigation(screen, true, ModalTransitionStyle::FlipHorizontal);
    }
}

void HomeController::addButtonClicked() {
    if (auto* screen = ClassRegistry::create<AlbumFolderEditInfoController>(kAlbumFormScreen)) {
        // finishAddOrEditAlbum is the form's way back, and it rereads the list whatever album it
        // is given.
        screen->setDelegate(this);
        presentInNavigation(screen, true, ModalTransitionStyle::CoverVertical);
    }
}

void HomeController::d2dButtonClicked() {
    if (ViewController* screen = ClassRegistry::create<ViewController>(kDeviceLinkScreen)) {
        // Presented directly, without a navigation controller.
        screen->setModalTransitionStyle(ModalTransitionStyle::FlipHorizontal);
        presentModalViewControllerAnimated(screen, true);
    }
}

void HomeController::shareButtonClicked() {
    if (ViewController* screen = ClassRegistry::create<ViewController>(kShareScreen)) {
        PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
            screen, this, PubPresentModalMngAnimType_None);
    }
}

void HomeController::gotoPubEntranceViewController() {
    // Shown through the shared modal manager; both entrance callbacks dismiss it through the same
    // manager.
    if (auto* screen = ClassRegistry::create<PubEntranceViewController>(kPhotoSourceScreen)) {
        screen->setDelegate(this);
        PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
            screen, this, PubPresentModalMngAnimType_None);
    }
}

void HomeController::showAlbumBrowser() {
    auto* screen = ClassRegistry::create<AlbumImageBrowserController>(kBrowserScreen);
    if (!screen) {
        return;
    }
    screen->setDelegate(this);
    // Made with this screen as its parent; on the early return below it is deleted here.
    auto* navigation = new NavigationController(screen, this);
    navigation->setNavigationBarHidden(true);

    // Without the delegate there is no lock screen, so a locked album stays closed.
    PasswordCheck* application = PasswordCheck::fromApplication();
    if (!application) {
        log(QStringLiteral("Error: no application delegate to check the password"));
        delete navigation;
        return;
    }
    // When the check answers false, the loading overlay is shown; either way the browser is
    // presented.
    if (!application->passwordCheck(navigation)) {
        PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
            localizedString(QStringLiteral("Home_Loading")));
    }
    presentModalViewControllerAnimated(navigation, true);
}

void HomeController::showDirudude() {
    // Opens the sharing application through its address when the system can; otherwise it asks the
    // user to download it.
    const QUrl url(kQuivraUrlFormat.arg(kQuivraCallWord));
    Application& application = Application::sharedApplication();
    if (application.canOpenURL(url)) {
        application.openURL(url);
        return;
    }
    auto* alert = new AlertView(localizedString(QStringLiteral("PleaseDownloadQuivra")), {}, this,
                                localizedString(QStringLiteral("MODAL_ALERT_CANCEL_BTN")),
                                {localizedString(QStringLiteral("MODAL_ALERT_OK_BTN"))});
    alert->show();
}

void HomeController::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) {
    (void)alertView;
    // Only index 1 opens the application's store page; any other index does nothing.
    if (buttonIndex == 1) {
        Application::sharedApplication().openURL(MakerSettings::quivraStoreURL());
    }
}

void HomeController::factoryButtonClicked() {
    // When a temporary photo is left from an earlier quick edit, the user is asked whether to
    // continue with it. Answer 0 continues with the first such photo. Any other answer, like
    // having no temporary photo, goes to the photo source screen.
    const auto tempPhotos = AlbumDBService::sharedAlbumDBService().getAllTempPhotos();
    if (!tempPhotos.isEmpty()) {
        const QPointer<HomeController> self(this);
        // Waits for the answer while events run, which is why the QPointer is taken first.
        const std::uint32_t answer = ModalAlert::askQuestionWithCancelWithButtons(
            {}, localizedString(QStringLiteral("HOME_QuickEditAsk_Content")), {},
            {localizedString(QStringLiteral("HOME_QuickEditAsk_GoOn_btn")),
             localizedString(QStringLiteral("HOME_QuickEditAsk_Cancel"))});
        if (!self) {
            return;  // the screen went while the question waited
        }
        if (answer == 0) {
            continueQuickEdit(tempPhotos.first());
            return;
        }
    }
    gotoPubEntranceViewController();
}

// Loads the temporary photo's icon and preview, then its working rendition, under the loading
// overlay. The editor opens only if the screen still exists, and the overlay is dismissed either
// way.
void HomeController::continueQuickEdit(const std::shared_ptr<AlbumPhotoDO>& tempPhoto) {
    PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
    loading.showMessageWithIndicator(localizedString(QStringLiteral("Home_Loading")));
    auto image = COImage::create();
    image->setPhoto(tempPhoto);
    image->loadIconImage();
    image->loadPreviewImage();
    const QPointer<HomeController> self(this);
    image->loadModifyImageWithTimer();  // serves events until the working rendition is read
    if (self) {
        gotoFactoryWithImag(image);
    }
    loading.dismissLoadingViewWithMessage();
}

void HomeController::entranceViewControllerDidCancel(ViewController* controller) {
    (void)controller;
    PubPresentModalMng::sharedPubPresentModalMng().dismissControler(
        PubPresentModalMngAnimType_None);
}

void HomeController::entranceViewControllerDidFinishPickingImage(
    ViewController* controller, const std::shared_ptr<COImage>& image) {
    (void)controller;
    // The photo source screen is dismissed before the import begins.
    PubPresentModalMng::sharedPubPresentModalMng().dismissControler(
        PubPresentModalMngAnimType_None);
    PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
    loading.showMessageWithIndicator(localizedString(QStringLiteral("Home_Loading")));

    // The picked photo replaces the earlier temporary one; the editor opens whatever the store
    // answers (failures are logged where they happen).
    AlbumService albums;
    const auto tempPhotos = AlbumDBService::sharedAlbumDBService().getAllTempPhotos();
    // Only the first temporary photo is deleted; a failed delete is logged and the import still
    // goes ahead.
    if (!tempPhotos.isEmpty() && !albums.deletePhoto(tempPhotos.first())) {
        log(QStringLiteral("The earlier quick-edit photo could not be deleted"));
    }
    const QPointer<HomeController> self(this);
    if (!albums.importTempPhoto(image)) {
        log(QStringLiteral("The quick-edit photo could not be filed"));
    }
    // The screen is checked after the import, before the editor is pushed from it.
    if (self) {
        gotoFactoryWithImag(image);
    }
    loading.dismissLoadingViewWithMessage();
}

void HomeController::gotoFactoryWithImag(const std::shared_ptr<COImage>& image) {
    // The record is weak; this screen keeps the photo alive as long as it is the edited one.
    m_editingImage = image;
    // Recorded in the shared factory record before the editor is pushed.
    PubDataObjectCache::sharedPubDataObjectCache().factoryDO()->setCurrentEditingCOImage(image);
    albumbrowser::pushEditor(this, image);
}

void HomeController::openJigSaw() {
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("PLEASE_WAIT")));
    // A zero-second timer lets the overlay draw before the picker is made.
    QTimer::singleShot(0, this, &HomeController::showJigSaw);
}

QmvMultiImagePicker* HomeController::picker() const {
    return m_picker;
}

void HomeController::showJigSaw() {
    // Only one picker lives at a time, so the earlier one, if any, is deleted first; on the first
    // call m_picker is null and deleting it does nothing.
    delete m_picker;
    m_picker = new QmvMultiImagePicker(this);
    m_picker->setDelegate(this);
    m_picker->setCollageLimits();
    m_picker->show();
    // The overlay shown by openJigSaw is dismissed once the picker is shown.
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
}

void HomeController::multiImagePickerDidFinishLoadImages(QmvMultiImagePicker* picker,
                                                         const QList<QImage>& images) {
    Q_UNUSED(picker);
    // A collage screen with the chosen images is pushed on this screen's navigation controller;
    // when there is none, the screen is deleted and the error logged.
    auto* screen = ClassRegistry::create<PhotoCollageScreen>(kCollageScreen);
    if (!screen) {
        return;
    }
    screen->setDefaultImages(images);
    if (NavigationController* navigation = navigationController()) {
        navigation->pushViewControllerAnimated(screen, true);
    } else {
        log(QStringLiteral("Error: the home screen has no navigation controller for the collage"));
        delete screen;
    }
}
