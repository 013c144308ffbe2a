/*
 * Runs the editor's home screen: a full-window background, a preview of the photo, the tool-group
 * menu and a header with seven top buttons. Pressing a group either opens its list of tools in the
 * menu or pushes its single tool. A tool is created by name from FacToolRegistry, gets the same
 * COImage and FacUndoService as this screen, and is pushed on the navigation stack. Undo, redo,
 * compare, export, share, save and exit all work on that shared photo and undo history. When the
 * editor serves another application, save and back hand a picture back to that application instead
 * of filing it.
 */
#include "factory/editor/FactoryViewController.h"

#include "album/AlbumNames.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "factory/FactoryNames.h"
#include "factory/editor/FacCompareViewController.h"
#include "factory/editor/FacNavigateButton.h"
#include "factory/editor/FacToolRegistry.h"
#include "factory/editor/FacUndoService.h"
#include "factory/editor/FactorySubViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "share/container/PubExportSheet.h"
#include "shell/ShellNames.h"
#include "shell/handover/CallFromUrlUtil.h"
#include "shell/image/COImage.h"
#include "shell/image/ProjectUtil.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/ModalAlertSheet.h"
#include "shell/widgets/PubLoadingView.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "shell/widgets/ShareDialogOpener.h"

using namespace platform;

namespace {

// The screen fills the 320 x 480 window; the status bar stays hidden while editing.
const QRectF kScreenFrame(0, 0, 320, 480);
// The header along the top with the seven top buttons: Back on its own, then Undo, Redo and
// Compare, then Export, Share and Save.
const QRectF kHeaderFrame(0, 0, 320, 44);
// The buttons are 42 wide, so Back spans x 2 to 44, Undo, Redo and Compare touch at 54–96–138–180,
// and Export, Share and Save touch at 192–234–276–318.
const QSizeF kTopButtonSize(42, 37);
constexpr qreal kTopButtonY = 3;
constexpr qreal kBackX = 2;
constexpr qreal kUndoX = 54;
constexpr qreal kRedoX = 96;
constexpr qreal kCompareX = 138;
constexpr qreal kExportX = 192;
constexpr qreal kShareX = 234;
constexpr qreal kSaveX = 276;
// The photo between the header and the closed rows.
const QRectF kPreviewFrame(10, 52, 300, 216);

// These are indexes into the three answers that goBack offers, in the order they are listed: save,
// leave without saving, cancel.
constexpr int kExitSaveAnswer = 0;
constexpr int kExitDiscardAnswer = 1;
constexpr int kExitCancelIndex = 2;

// Looks up a themed picture by name in the shared style manager, for the top-button art and the
// header art.
QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// Posts a notification by name with no object or user info; the name constants are Latin-1
// strings, so they are converted first.
void post(QLatin1String name) {
    NotificationCenter::defaultCenter().postNotificationName(QString(name));
}

// All top buttons share one size and y and differ only in x; each one is added to the parent here.
Button* makeTopButton(View* parent, qreal x) {
    auto* button = new Button(QRectF(QPointF(x, kTopButtonY), kTopButtonSize));
    parent->addSubview(button);
    return button;
}

ImageView* makeImageView(View* parent, const QRectF& frame) {
    auto* view = new ImageView(frame);
    parent->addSubview(view);
    return view;
}

}  // namespace

FactoryViewController::FactoryViewController(QObject* parent) : PhotoEditScreen(parent) {}

FactoryViewController::~FactoryViewController() = default;

// --- Building the screen ---

void FactoryViewController::loadView() {
    auto* root = new View(kScreenFrame);
    root->setBackgroundColor(Qt::black);
    m_topBackgoundImageView = makeImageView(root, kScreenFrame);
    m_previewImageView = makeImageView(root, kPreviewFrame);
    m_previewImageView->setContentMode(ContentMode::ScaleAspectFit);
    // The menu gets a callback that closes the open group, so it can close itself through the same
    // path as this screen.
    m_menu.build(root, [this] { closeSecondMenu(); });
    m_headerImageView = makeImageView(root, kHeaderFrame);
    buildTopButtons(root);
    setView(root);
}

void FactoryViewController::buildTopButtons(View* root) {
    m_backButton = makeTopButton(root, kBackX);
    m_undoButton = makeTopButton(root, kUndoX);
    m_redoButton = makeTopButton(root, kRedoX);
    m_compareButton = makeTopButton(root, kCompareX);
    m_exportButton = makeTopButton(root, kExportX);
    m_shareButton = makeTopButton(root, kShareX);
    m_saveButton = makeTopButton(root, kSaveX);
}

// The save button starts enabled for a temporary photo or when m_enableSavebutton is set;
// otherwise it waits for an undo or redo step or the enable notification.
void FactoryViewController::viewDidLoad() {
    m_goBack = false;
    // A missing image or photo record counts as not temporary.
    const bool temporary = m_image && m_image->photo() && m_image->photo()->isTemp();
    m_saveButton->setEnabled(temporary || m_enableSavebutton);

    // A history is made here only when none was handed in. Its first step records the photo as
    // opened, and a failed step is only logged. The history is then shared through the factory
    // data object.
    if (!m_undoService) {
        m_undoService = FacUndoService::create();
        m_undoService->setImage(m_image);
        if (!m_undoService->addStep()) {
            log(QStringLiteral("Error: the photo as opened could not be kept for undo"));
        }
        PubDataObjectCache::sharedPubDataObjectCache().factoryDO()->setPubUndoService(
            m_undoService);
    }
    // Export is disabled while serving another application, because save hands the picture back
    // there instead.
    m_exportButton->setEnabled(!CallFromUrlUtil::isCalledFromOtherApp());

    applyTheme();
    wireActions();
    // Any component can turn the save button on by posting this notification, for example after it
    // has changed the photo.
    NotificationCenter::defaultCenter().addObserver(
        this, factorynames::NOTIFICATION_ENABLE_FACHOME_SAVEBTN,
        [this](const Notification&) { enableSaveButton(); });
}

void FactoryViewController::applyTheme() {
    PublicStyleManager& theme = PublicStyleManager::sharedPublicStyleManager();
    m_topBackgoundImageView->setImage(theme.getStyledImageWithTypeWithType(
        QStringLiteral("FacHome/fa_bg"), QStringLiteral("jpg")));
    // Pairs each top button with its art name; the order does not matter.
    const std::pair<Button*, const char*> topArt[] = {
        {m_backButton, "FacHome/fa_qx_btn"},    {m_saveButton, "FacHome/fa_bc_btn"},
        {m_compareButton, "FacHome/fa_ab_btn"}, {m_undoButton, "FacHome/fa_xz_btn"},
        {m_redoButton, "FacHome/fa_xy_btn"},    {m_exportButton, "FacHome/fa_dc_btn"},
        {m_shareButton, "FacHome/fa_fx_btn"},
    };
    for (const auto& [button, art] : topArt) {
        button->setImageForState(styled(QString::fromLatin1(art)), ControlState::Normal);
    }
    m_menu.applyTheme();
    m_headerImageView->setImage(styled(QStringLiteral("FacTopBar/fa_sl_bg")));
}

void FactoryViewController::wireActions() {
    // Each button is bound to a member-function pointer. The init-capture copies the pointer out
    // of the structured binding, because a C++17 lambda cannot capture a structured binding
    // directly.
    const std::pair<Button*, void (FactoryViewController::*)()> actions[] = {
        {m_backButton, &FactoryViewController::goBack},
        {m_saveButton, &FactoryViewController::saveAction},
        {m_compareButton, &FactoryViewController::showCompareView},
        {m_undoButton, &FactoryViewController::undoAction},
        {m_redoButton, &FactoryViewController::redoAction},
        {m_exportButton, &FactoryViewController::exportAction},
        {m_shareButton, &FactoryViewController::shareAction},
    };
    for (const auto& [button, action] : actions) {
        button->addTarget(
            this, [this, action = action] { (this->*action)(); }, ControlEvent::TouchUpInside);
    }
    for (const QPointer<Button>& button : m_menu.groupButtons) {
        // The raw pointer is taken now, so the handler knows which group button was pressed.
        Button* pressed = button;
        button->addTarget(
            this, [this, pressed] { clickMenuButtons(pressed); }, ControlEvent::TouchUpInside);
    }
}

// The bar is hidden again on every return, since a tool's own set-up shows it. Undo, redo and the
// preview are refreshed because a tool may have added a step.
void FactoryViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    refreshUndoRedoState();
    m_previewImageView->setImage(m_image ? m_image->previewImage() : QImage());
}

// --- Parts ---

Button* FactoryViewController::groupButton(FacMenuGroup group) const {
    return m_menu.groupButton(group);
}

Label* FactoryViewController::groupLabel(FacMenuGroup group) const {
    return m_menu.groupLabel(group);
}

ImageView* FactoryViewController::groupImageView(FacMenuGroup group) const {
    return m_menu.groupImageView(group);
}

QList<FacNavigateButton*> FactoryViewController::menuButtons() const {
    return m_menu.menuButtons();
}

// --- The tool menu ---

void FactoryViewController::clickMenuButtons(Button* button) {
    // An index below zero means the pressed button is not a group button. Pressing the group that
    // is already open does nothing.
    const int pressed = m_menu.groupIndexOf(button);
    if (pressed < 0 || button == m_currentButton) {
        return;
    }
    const FacMenuGroupEntry& entry = FacMenuTable::groups()[pressed];
    if (entry.tools.isEmpty() && !FacToolRegistry::contains(entry.directTool)) {
        // A group whose tool is not built yet leaves the editor as it was.
        log(QStringLiteral("Not available yet: %1").arg(entry.directTool));
        return;
    }
    // open is -1 when no group is open. Switching is immediate when nothing is open, when Hair is
    // pressed, or when Hair is open and the pressed index is at most Eyes. Every other switch
    // slides the open group closed first and then opens the new one.
    const int open = m_menu.groupIndexOf(m_currentButton);
    const int hair = static_cast<int>(FacMenuGroup::Hair);
    const bool switchesAtOnce = open < 0 || pressed == hair ||
                                (open == hair && pressed <= static_cast<int>(FacMenuGroup::Eyes));
    // The current button is set before either path, because openMenus decides which group to open
    // from it.
    m_currentButton = button;
    if (switchesAtOnce) {
        openMenus();
        return;
    }
    const QPointer<FactoryViewController> self(this);
    m_menu.slideClosed([self] {
        // Escape meanwhile closed the menu for good.
        if (self && self->m_currentButton) {
            self->openMenus();
        }
    });
}

void FactoryViewController::openMenus() {
    // Any index not listed, including -1, falls to Scene.
    switch (static_cast<FacMenuGroup>(m_menu.groupIndexOf(m_currentButton))) {
        case FacMenuGroup::QuickEdit:
            openQuickEdit();
            break;
        case FacMenuGroup::Color:
            openColor();
            break;
        case FacMenuGroup::Face:
            openBeautify();
            break;
        case FacMenuGroup::Eyes:
            openEyes();
            break;
        case FacMenuGroup::Hair:
            openHair();
            break;
        case FacMenuGroup::Word:
            openWord();
            break;
        case FacMenuGroup::Frame:
            openFrame();
            break;
        default:
            openScene();
            break;
    }
}

void FactoryViewController::openQuickEdit() {
    openToolMenu(FacMenuGroup::QuickEdit);
}
void FactoryViewController::openColor() {
    openToolMenu(FacMenuGroup::Color);
}
void FactoryViewController::openBeautify() {
    openToolMenu(FacMenuGroup::Face);
}
void FactoryViewController::openEyes() {
    openToolMenu(FacMenuGroup::Eyes);
}
void FactoryViewController::openHair() {
    openToolMenu(FacMenuGroup::Hair);
}
void FactoryViewController::openWord() {
    openDirectTool(FacMenuGroup::Word);
}
void FactoryViewController::openFrame() {
    openDirectTool(FacMenuGroup::Frame);
}
void FactoryViewController::openScene() {
    openDirectTool(FacMenuGroup::Scene);
}

void FactoryViewController::openDirectTool(FacMenuGroup group) {
    navigateToViewControllerWithName(FacMenuTable::entry(group).directTool);
    // On success, navigateToViewControllerWithName has already cleared the current button. This
    // clears it when the tool could not be pushed, so pressing the same group again is not ignored
    // as already open.
    if (m_currentButton == groupButton(group)) {
        m_currentButton = nullptr;  // these groups never stay open
    }
}

void FactoryViewController::openToolMenu(FacMenuGroup group) {
    m_menu.showTools(group, this);
}

void FactoryViewController::showOpenMenusAnimation(bool hair) {
    m_menu.showOpen(hair);
}

void FactoryViewController::closeSecondMenu() {
    // Cleared before the slide, so a slide-closed callback still waiting from clickMenuButtons
    // sees no current button and does not reopen a group.
    m_currentButton = nullptr;
    m_menu.slideClosed({});
}

// --- Tools ---

void FactoryViewController::navigateToViewController(FacNavigateButton* button) {
    if (button) {
        navigateToViewControllerWithName(button->toControllerName());
    }
}

// Unknown names give no tool and are only logged. Without a navigation controller the new tool is
// deleted, because nothing else would ever hold it.
void FactoryViewController::navigateToViewControllerWithName(const QString& name) {
    FactorySubViewController* tool = FacToolRegistry::create(name);
    if (!tool) {
        log(QStringLiteral("Not available yet: %1").arg(name));
        return;
    }
    NavigationController* navigation = navigationController();
    if (!navigation) {
        log(QStringLiteral("Error: the editor has no navigation controller for %1").arg(name));
        delete tool;
        return;
    }
    // The photo and history must be set before the push, because the tool's view loads using them.
    tool->setTitle(name);
    tool->setPhoto(m_image);
    tool->setUndoService(m_undoService);
    // The tool's own set-up shows the navigation bar, and most tools hide it again.
    navigation->pushViewControllerAnimated(tool, true);
    // The menu closes only after a successful push.
    closeSecondMenu();
}

// --- Top buttons ---

void FactoryViewController::refreshUndoRedoState() {
    // Both buttons are disabled when there is no history.
    m_undoButton->setEnabled(m_undoService && m_undoService->canUndo());
    m_redoButton->setEnabled(m_undoService && m_undoService->canRedo());
}

void FactoryViewController::enableSaveButton() {
    if (m_saveButton) {
        m_saveButton->setEnabled(true);
    }
}

void FactoryViewController::undoAction() {
    stepThroughHistory(&FacUndoService::undo);
}

void FactoryViewController::redoAction() {
    stepThroughHistory(&FacUndoService::redo);
}

// step is &FacUndoService::undo or &FacUndoService::redo, called on the shared history while the
// loading view shows.
void FactoryViewController::stepThroughHistory(bool (FacUndoService::*step)()) {
    PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
    loading.showMessageWithIndicator(localizedString(QStringLiteral("Home_Loading")));
    const QPointer<FactoryViewController> self(this);
    const bool moved = m_undoService && (m_undoService.get()->*step)();
    loading.dismissLoadingViewWithMessage();
    // The controller may be gone once the step returns, so nothing is touched unless self still
    // holds it.
    if (!self) {
        return;
    }
    // The preview is reloaded even when the step did not move. Save is enabled only for a real
    // move.
    m_previewImageView->setImage(m_image ? m_image->previewImage() : QImage());
    refreshUndoRedoState();
    if (moved) {
        enableSaveButton();
    }
}

void FactoryViewController::showCompareView() {
    auto* compare = new FacCompareViewController;
    // An identity transform with the current preview on one side and the history's first image on
    // the other side.
    compare->setCurrentTransform(QTransform());
    compare->setCurrentImage(m_image ? m_image->previewImage() : QImage());
    compare->setOriginImage(m_undoService ? m_undoService->getFirstImage() : QImage());
    presentModalViewControllerAnimated(compare, true);
    compare->reloadData();
}

void FactoryViewController::saveAction() {
    // Clearing m_goBack makes a later album save keep the editor open.
    m_goBack = false;
    if (CallFromUrlUtil::isCalledFromOtherApp()) {
        const QImage edited = editedImageOrAlert();
        // A null picture means the alert has already been shown, so nothing is returned to the
        // caller.
        if (!edited.isNull()) {
            CallFromUrlUtil::goBackToCalledAppWithImageWithType(edited, CallFromUrlUtil::kSaveType);
        }
        return;
    }
    saveImageToDoc();
}

void FactoryViewController::saveImageToDoc() {
    exportAction();
}

void FactoryViewController::exportAction() {
    PubExportSheet::present(this);
}

void FactoryViewController::shareAction() {
    // Falls back to reading the preview rendition's file. The dialog may still get a null picture
    // when both are missing.
    QImage picture = m_image ? m_image->previewImage() : QImage();
    if (picture.isNull() && m_image) {
        picture = ProjectUtil::getUIImageByPath(m_image->getPreviewImageFilePath());
    }
    ShareDialogOpener::present(this, picture);
}

void FactoryViewController::goBack() {
    if (CallFromUrlUtil::isCalledFromOtherApp()) {
        // The pasteboard keeps the caller's own picture.
        CallFromUrlUtil::goBackToCalledAppWithImageWithType(QImage(), CallFromUrlUtil::kCancelType);
        return;
    }
    // A disabled save button is treated as nothing unsaved, so the editor is discarded without
    // asking.
    if (!m_saveButton->isEnabled()) {
        discard();
        return;
    }
    const QPointer<FactoryViewController> self(this);
    const std::uint32_t answer =
        ModalAlertSheet::askWithButtonsCancelButtonIndexDestructiveButtonIndexWithView(
            localizedString(QStringLiteral("FacExitSaveToDocAsk")),
            {localizedString(QStringLiteral("FacExitSaveToDoc")),
             localizedString(QStringLiteral("FacExitWithoutSave")),
             localizedString(QStringLiteral("CANCEL_BUTTON"))},
            kExitCancelIndex, -1, view());
    // The sheet returns only after the user answers, and the controller may be gone by then.
    if (!self) {
        return;
    }
    // Answer 0 marks the exit, so the album save discards the editor after filing. Cancel, and any
    // other answer, leave the editor open.
    if (answer == kExitSaveAnswer) {
        m_goBack = true;
        saveImageToDoc();
    } else if (answer == kExitDiscardAnswer) {
        discard();
    }
}

void FactoryViewController::discard() {
    // Clears the history and removes the working, preview and icon renditions, then tells the
    // album to reload and leaves the editor.
    if (m_undoService) {
        m_undoService->clear();
    }
    if (m_image) {
        m_image->removeModifyImage();
        m_image->removePreviewImage();
        m_image->removeIconImage();
    }
    post(albumnames::NOTIFICATION_RELOAD_PHOTOS);
    if (NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

// --- The export sheet and the album picker ---

QImage FactoryViewController::editedImageOrAlert() {
    // Returns null when there is no image or the working rendition cannot be read. The alert is
    // shown in that case, so callers only need to check isNull.
    const QImage edited = m_image ? m_image->loadModifyImage() : QImage();
    if (edited.isNull()) {
        // Handing out anything else (the album's file, the caller's picture) would pass the
        // unedited photo off as the edit.
        log(QStringLiteral("Error: the edited photo could not be read"));
        auto* alert = new AlertView(localizedString(QStringLiteral("FacExport_NoPhoto_Title")),
                                    localizedString(QStringLiteral("FacExport_NoPhoto_Message")),
                                    nullptr, localizedString(QStringLiteral("OK")), {});
        alert->show();
    }
    return edited;
}

QImage FactoryViewController::imageForExport() {
    return editedImageOrAlert();
}

QString FactoryViewController::photoPathForExport() {
    // Gives an empty path when there is no history.
    return m_undoService ? m_undoService->getCurrentImagePath() : QString();
}

void FactoryViewController::didClickButtonAtIndex(int index) {
    // Every other index is ignored here.
    if (index == kSnsButtonIndex) {
        shareAction();
    }
}

void FactoryViewController::albumSelectedWithController(const std::shared_ptr<AlbumFolderDO>& album,
                                                        ViewController* picker) {
    PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
    loading.showMessageWithIndicator(
        localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbum")));
    const QPointer<FactoryViewController> self(this);
    // The loading view covers the write. The controller is checked afterwards, as in
    // stepThroughHistory.
    const bool written = m_image && m_image->saveAllImageInBack();
    loading.dismissLoadingViewWithMessage();
    if (!self) {
        return;
    }
    const std::shared_ptr<AlbumPhotoDO> record = m_image ? m_image->photo() : nullptr;
    AlbumService albums;
    // A photo whose files were not written is not filed: its album entry would show the old files.
    const bool moved = written && record && album && albums.moveTempPhotoInto(record, album);
    if (!written) {
        log(QStringLiteral("Error: the edited photo could not be written; it was not filed"));
    }
    // The date update is tried whenever there is a record, even when filing was skipped or failed.
    if (record && !albums.updatePhotoModifyDateAndBackupStatus(record)) {
        log(QStringLiteral("Error: the photo's modification date was not updated"));
    }
    // Save stays enabled unless the photo was filed, so the user can try again.
    if (moved) {
        m_saveButton->setEnabled(false);
    }
    post(shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS);
    if (picker) {
        picker->dismissModalViewControllerAnimated(true);
    }
    // m_goBack is set only by the exit question's save answer.
    if (m_goBack) {
        discard();
    }
}
