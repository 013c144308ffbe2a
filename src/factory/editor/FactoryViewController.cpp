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
const QSizeF kTopButtonSize(42, 37);
constexpr qreal kTopButtonY = 3;
constexpr qreal kBackX = 2;
constexpr qreal kUndoX = 54;
constexpr qreal kRedoX = 96;
constexpr qreal kCompareX = 138;
constexpr qreal kExportX = 192;
constexpr qreal kShareX = 234;
constexpr qreal kSaveX = 276;
// The photo between the header and the closed rows, and the shade laid over it while a menu
// is open.
const QRectF kPreviewFrame(10, 52, 300, 216);
const QRectF kCoverFrame(0, 44, 320, 232);
const QColor kCoverColor(0, 0, 0, 115);
// The tool menu lies behind the rows: the rows part to show its upper band (most groups) or,
// when the second row moves up for hair, its lower band.
const QRectF kSecondMenuFrame(0, 264, 320, 192);
const QRectF kSubviewImage1Frame(0, 18, 320, 87);
const QRectF kSubviewImage2Frame(0, 105, 320, 87);
// The three rows of the lower panel, closed and open.
const QRectF kFirstRowClosed(0, 276, 320, 93);
const QRectF kFirstRowOpen(0, 201, 320, 93);
const QRectF kSecondRowClosed(0, 369, 320, 87);
const QRectF kSecondRowHairOpen(0, 294, 320, 87);
const QRectF kThirdRow(0, 456, 320, 24);
const QRectF kHighlightLineFrame(0, 0, 320, 2);
// Four group buttons a row, each a plate with its icon and caption.
constexpr qreal kGroupButtonX = 8;
constexpr qreal kGroupButtonStep = 80;
const QSizeF kGroupButtonSize(64, 62);
constexpr qreal kFirstRowButtonY = 6;
constexpr qreal kSecondRowButtonY = 4;
const QRectF kGroupIconInButton(14, 6, 36, 32);
const QRectF kGroupLabelInButton(-8, 42, 80, 18);
constexpr qreal kGroupLabelFontSize = 12;
const QColor kGroupLabelShadow(30, 12, 0, 200);
// The badge on the scene button.
const QRectF kNewBadgeInButton(36, -2, 34, 18);
// The arrow under the open group's button.
constexpr qreal kArrowWidth = 35;
constexpr qreal kArrowHeight = 29;
constexpr qreal kArrowOverlap = 4;
constexpr qreal kHairArrowOverlap = 6;
// Tool buttons in the menu view.
const QSizeF kToolButtonSize(59, 51);
constexpr qreal kToolButtonY = 30;
constexpr qreal kHairToolButtonY = 117;
constexpr qreal kFiveToolXs[] = {4, 67, 130, 193, 256};
constexpr qreal kFourToolXs[] = {17, 93, 169, 245};
constexpr qreal kHairToolXs[] = {67, 193};

constexpr int kExitSaveAnswer = 0;
constexpr int kExitDiscardAnswer = 1;
constexpr int kExitCancelIndex = 2;

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

void post(QLatin1String name) {
    NotificationCenter::defaultCenter().postNotificationName(QString(name));
}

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

FactoryViewController::FactoryViewController(QObject* parent) : ViewController(parent) {}

FactoryViewController::~FactoryViewController() = default;

// --- Building the screen ---

void FactoryViewController::loadView() {
    auto* root = new View(kScreenFrame);
    root->setBackgroundColor(Qt::black);
    m_topBackgoundImageView = makeImageView(root, kScreenFrame);
    m_previewImageView = makeImageView(root, kPreviewFrame);
    m_previewImageView->setContentMode(ContentMode::ScaleAspectFit);
    m_coverView = new View(kCoverFrame);
    m_coverView->setBackgroundColor(kCoverColor);
    m_coverView->setAlpha(0);
    m_coverView->setUserInteractionEnabled(false);
    root->addSubview(m_coverView);

    m_secondMenuView = new View(kSecondMenuFrame);
    root->addSubview(m_secondMenuView);
    m_subviewImageView1 = makeImageView(m_secondMenuView, kSubviewImage1Frame);
    m_subviewImageView2 = makeImageView(m_secondMenuView, kSubviewImage2Frame);

    buildRows(root);
    m_headerImageView = makeImageView(root, kHeaderFrame);
    buildTopButtons(root);
    setView(root);
}

void FactoryViewController::buildRows(View* root) {
    m_firstRowView = new View(kFirstRowClosed);
    m_secondRowView = new View(kSecondRowClosed);
    m_thirdRowView = new View(kThirdRow);
    m_firstRowImageView = makeImageView(m_firstRowView, QRectF(QPointF(), kFirstRowClosed.size()));
    m_secondRowImageView =
        makeImageView(m_secondRowView, QRectF(QPointF(), kSecondRowClosed.size()));
    m_thirdRowImageView = makeImageView(m_thirdRowView, QRectF(QPointF(), kThirdRow.size()));
    for (View* row : {m_firstRowView.data(), m_secondRowView.data(), m_thirdRowView.data()}) {
        m_highlightLineImageViews.append(makeImageView(row, kHighlightLineFrame));
    }

    for (int i = 0; i < FacMenuTable::kGroupCount; ++i) {
        const bool firstRow = i < FacMenuTable::kGroupCount / 2;
        View* row = firstRow ? m_firstRowView : m_secondRowView;
        const QPointF origin(kGroupButtonX + kGroupButtonStep * (i % 4),
                             firstRow ? kFirstRowButtonY : kSecondRowButtonY);
        auto* button = new Button(QRectF(origin, kGroupButtonSize));
        row->addSubview(button);
        m_groupButtons.append(button);
        m_groupImageViews.append(makeImageView(row, kGroupIconInButton.translated(origin)));
        auto* label = new Label(kGroupLabelInButton.translated(origin));
        label->setBackgroundColor(Qt::transparent);
        label->setTextColor(Qt::white);
        label->setShadowColor(kGroupLabelShadow);
        label->setShadowOffset(QPointF(0, 1));
        label->setFont(Font::boldSystemFontOfSize(kGroupLabelFontSize));
        label->setTextAlignment(TextAlignment::Center);
        label->setAdjustsFontSizeToFitWidth(true);
        row->addSubview(label);
        m_groupLabels.append(label);
    }
    const QPointF scene = m_groupButtons[static_cast<int>(FacMenuGroup::Scene)]->frame().topLeft();
    m_newView = makeImageView(m_secondRowView, kNewBadgeInButton.translated(scene));

    m_arrowImageView = makeImageView(m_firstRowView, QRectF(0, 0, kArrowWidth, kArrowHeight));
    m_arrowImageView->setAlpha(0);

    // Bottom to top: the third row, the second, the first (its arrow reaches over the menu).
    root->addSubview(m_thirdRowView);
    root->addSubview(m_secondRowView);
    root->addSubview(m_firstRowView);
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

void FactoryViewController::viewDidLoad() {
    m_goBack = false;
    const bool temporary = m_image && m_image->photo() && m_image->photo()->isTemp();
    m_saveButton->setEnabled(temporary || m_enableSavebutton);

    if (!m_undoService) {
        m_undoService = FacUndoService::create();
        m_undoService->setImage(m_image);
        if (!m_undoService->addStep()) {
            log(QStringLiteral("Error: the photo as opened could not be kept for undo"));
        }
        PubDataObjectCache::sharedPubDataObjectCache().factoryDO()->setPubUndoService(
            m_undoService);
    }
    m_exportButton->setEnabled(!CallFromUrlUtil::isCalledFromOtherApp());

    applyTheme();
    wireActions();
    NotificationCenter::defaultCenter().addObserver(
        this, factorynames::NOTIFICATION_ENABLE_FACHOME_SAVEBTN,
        [this](const Notification&) { enableSaveButton(); });
}

void FactoryViewController::applyTheme() {
    PublicStyleManager& theme = PublicStyleManager::sharedPublicStyleManager();
    m_topBackgoundImageView->setImage(theme.getStyledImageWithTypeWithType(
        QStringLiteral("FacHome/fa_bg"), QStringLiteral("jpg")));
    const QImage groupArt = styled(QStringLiteral("FacHome/fa_icon_btn"));
    for (int i = 0; i < FacMenuTable::kGroupCount; ++i) {
        const FacMenuGroupEntry& entry = FacMenuTable::groups()[i];
        m_groupButtons[i]->setImageForState(groupArt, ControlState::Normal);
        m_groupImageViews[i]->setImage(styled(entry.iconArt));
        m_groupLabels[i]->setText(localizedString(entry.labelKey));
    }
    const std::pair<Button*, const char*> topArt[] = {
        {m_backButton, "FacHome/fa_qx_btn"},    {m_saveButton, "FacHome/fa_bc_btn"},
        {m_compareButton, "FacHome/fa_ab_btn"}, {m_undoButton, "FacHome/fa_xz_btn"},
        {m_redoButton, "FacHome/fa_xy_btn"},    {m_exportButton, "FacHome/fa_dc_btn"},
        {m_shareButton, "FacHome/fa_fx_btn"},
    };
    for (const auto& [button, art] : topArt) {
        button->setImageForState(styled(QString::fromLatin1(art)), ControlState::Normal);
    }
    m_firstRowImageView->setImage(styled(QStringLiteral("FacHome/fa_slb_bg")));
    m_secondRowImageView->setImage(styled(QStringLiteral("FacHome/fa_xlb_bg")));
    m_thirdRowImageView->setImage(styled(QStringLiteral("FacHome/fa_dxlb_bg")));
    const QImage menuBackground = theme.getStyledImageWithTypeWithType(
        QStringLiteral("FacHome/fa_zqb_bg"), QStringLiteral("jpg"));
    m_subviewImageView1->setImage(menuBackground);
    m_subviewImageView2->setImage(menuBackground);
    m_arrowImageView->setImage(styled(QStringLiteral("FacHome/fa_sjz")));
    m_headerImageView->setImage(styled(QStringLiteral("FacTopBar/fa_sl_bg")));
    m_newView->setImage(styled(QStringLiteral("Home/JigSaw/new")));
    for (ImageView* line : m_highlightLineImageViews) {
        line->setImage(styled(QStringLiteral("FacHome/fa_lx")));
    }
}

void FactoryViewController::wireActions() {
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
    for (const QPointer<Button>& button : m_groupButtons) {
        Button* pressed = button;
        button->addTarget(
            this, [this, pressed] { clickMenuButtons(pressed); }, ControlEvent::TouchUpInside);
    }
}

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
    const int i = static_cast<int>(group);
    return i < m_groupButtons.size() ? m_groupButtons[i].data() : nullptr;
}

Label* FactoryViewController::groupLabel(FacMenuGroup group) const {
    const int i = static_cast<int>(group);
    return i < m_groupLabels.size() ? m_groupLabels[i].data() : nullptr;
}

ImageView* FactoryViewController::groupImageView(FacMenuGroup group) const {
    const int i = static_cast<int>(group);
    return i < m_groupImageViews.size() ? m_groupImageViews[i].data() : nullptr;
}

QList<FacNavigateButton*> FactoryViewController::menuButtons() const {
    QList<FacNavigateButton*> buttons;
    if (m_secondMenuView) {
        for (View* subview : m_secondMenuView->subviews()) {
            if (auto* button = qobject_cast<FacNavigateButton*>(subview)) {
                buttons.append(button);
            }
        }
    }
    return buttons;
}

int FactoryViewController::groupIndexOf(const Button* button) const {
    for (int i = 0; i < m_groupButtons.size(); ++i) {
        if (button != nullptr && m_groupButtons[i] == button) {
            return i;
        }
    }
    return -1;
}

// --- The tool menu ---

void FactoryViewController::clickMenuButtons(Button* button) {
    const int pressed = groupIndexOf(button);
    if (pressed < 0 || button == m_currentButton) {
        return;
    }
    const FacMenuGroupEntry& entry = FacMenuTable::groups()[pressed];
    if (entry.tools.isEmpty() && !FacToolRegistry::contains(entry.directTool)) {
        // A group whose tool is not built yet leaves the editor as it was.
        log(QStringLiteral("Not available yet: %1").arg(entry.directTool));
        return;
    }
    const int open = groupIndexOf(m_currentButton);
    const int hair = static_cast<int>(FacMenuGroup::Hair);
    const bool switchesAtOnce = open < 0 || pressed == hair ||
                                (open == hair && pressed <= static_cast<int>(FacMenuGroup::Eyes));
    m_currentButton = button;
    if (switchesAtOnce) {
        openMenus();
        return;
    }
    const QPointer<FactoryViewController> self(this);
    slideRowsClosed([self] {
        if (self) {
            self->openMenus();
        }
    });
}

void FactoryViewController::openMenus() {
    switch (static_cast<FacMenuGroup>(groupIndexOf(m_currentButton))) {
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
    if (m_currentButton == groupButton(group)) {
        m_currentButton = nullptr;  // these groups never stay open
    }
}

void FactoryViewController::openToolMenu(FacMenuGroup group) {
    // The previous menu's buttons go; the background pictures stay.
    for (View* subview : QList<View*>(m_secondMenuView->subviews())) {
        if (qobject_cast<ImageView*>(subview) == nullptr) {
            subview->removeFromSuperview();
            subview->deleteLater();
        }
    }

    const bool hair = group == FacMenuGroup::Hair;
    const QRectF button = groupButton(group)->frame();
    const qreal overlap = hair ? kHairArrowOverlap : kArrowOverlap;
    m_arrowImageView->setFrame(QRectF(button.x() + (button.width() - kArrowWidth) * 0.5,
                                      button.y() + button.height() - overlap, kArrowWidth,
                                      kArrowHeight));
    showOpenMenusAnimation(hair);

    const QList<FacMenuTool>& tools = FacMenuTable::entry(group).tools;
    for (int i = 0; i < tools.size(); ++i) {
        qreal x = 0;
        if (hair) {
            x = kHairToolXs[i % 2];
        } else if (tools.size() == 4) {
            x = kFourToolXs[i % 4];
        } else {
            x = kFiveToolXs[i % 5];
        }
        auto* toolButton = new FacNavigateButton(
            QRectF(QPointF(x, hair ? kHairToolButtonY : kToolButtonY), kToolButtonSize));
        toolButton->setImageForState(styled(tools[i].art), ControlState::Normal);
        toolButton->setImageForState(styled(tools[i].art + QLatin1Char('1')),
                                     ControlState::Highlighted);
        toolButton->setToControllerName(tools[i].className);
        toolButton->showButtonLabel(localizedString(tools[i].labelKey));
        const QPointer<FacNavigateButton> guarded(toolButton);
        toolButton->addTarget(
            this,
            [this, guarded] {
                if (guarded) {
                    navigateToViewController(guarded);
                }
            },
            ControlEvent::TouchUpInside);
        m_secondMenuView->addSubview(toolButton);
    }
}

void FactoryViewController::showOpenMenusAnimation(bool hair) {
    View* row = hair ? m_secondRowView : m_firstRowView;
    if (m_arrowImageView->superview() != row) {
        m_arrowImageView->removeFromSuperview();
        row->addSubview(m_arrowImageView);
    }
    m_arrowImageView->setAlpha(0);
    View* arrow = m_arrowImageView;
    View* first = m_firstRowView;
    View* second = m_secondRowView;
    View* third = m_thirdRowView;
    View* cover = m_coverView;
    Animation::animate(kMenuSeconds, [=] {
        arrow->setAlpha(1);
        first->setFrame(kFirstRowOpen);
        second->setFrame(hair ? kSecondRowHairOpen : kSecondRowClosed);
        third->setFrame(kThirdRow);
        cover->setAlpha(1);
    });
}

void FactoryViewController::slideRowsClosed(std::function<void()> completion) {
    View* arrow = m_arrowImageView;
    View* first = m_firstRowView;
    View* second = m_secondRowView;
    View* third = m_thirdRowView;
    View* cover = m_coverView;
    Animation::animate(
        kMenuSeconds,
        [=] {
            arrow->setAlpha(0);
            first->setFrame(kFirstRowClosed);
            second->setFrame(kSecondRowClosed);
            third->setFrame(kThirdRow);
            cover->setAlpha(0);
        },
        [completion = std::move(completion)](bool) {
            if (completion) {
                completion();
            }
        });
}

void FactoryViewController::closeSecondMenu() {
    m_currentButton = nullptr;
    slideRowsClosed({});
}

// --- Tools ---

void FactoryViewController::navigateToViewController(FacNavigateButton* button) {
    if (button) {
        navigateToViewControllerWithName(button->toControllerName());
    }
}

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
    tool->setTitle(name);
    tool->setPhoto(m_image);
    tool->setUndoService(m_undoService);
    // The tool's own set-up shows the navigation bar, and most tools hide it again.
    navigation->pushViewControllerAnimated(tool, true);
    closeSecondMenu();
}

// --- Top buttons ---

void FactoryViewController::refreshUndoRedoState() {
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

void FactoryViewController::stepThroughHistory(bool (FacUndoService::*step)()) {
    PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
    loading.showMessageWithIndicator(localizedString(QStringLiteral("Home_Loading")));
    const QPointer<FactoryViewController> self(this);
    const bool moved = m_undoService && (m_undoService.get()->*step)();
    loading.dismissLoadingViewWithMessage();
    if (!self) {
        return;
    }
    m_previewImageView->setImage(m_image ? m_image->previewImage() : QImage());
    refreshUndoRedoState();
    if (moved) {
        enableSaveButton();
    }
}

void FactoryViewController::showCompareView() {
    auto* compare = new FacCompareViewController;
    compare->setCurrentTransform(QTransform());
    compare->setCurrentImage(m_image ? m_image->previewImage() : QImage());
    compare->setOriginImage(m_undoService ? m_undoService->getFirstImage() : QImage());
    presentModalViewControllerAnimated(compare, true);
    compare->reloadData();
}

void FactoryViewController::saveAction() {
    m_goBack = false;
    if (CallFromUrlUtil::isCalledFromOtherApp()) {
        const QImage edited = editedImageOrAlert();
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
    if (!self) {
        return;
    }
    if (answer == kExitSaveAnswer) {
        m_goBack = true;
        saveImageToDoc();
    } else if (answer == kExitDiscardAnswer) {
        discard();
    }
}

void FactoryViewController::discard() {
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
    return m_undoService ? m_undoService->getCurrentImagePath() : QString();
}

void FactoryViewController::didClickButtonAtIndex(int index) {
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
    if (record && !albums.updatePhotoModifyDateAndBackupStatus(record)) {
        log(QStringLiteral("Error: the photo's modification date was not updated"));
    }
    if (moved) {
        m_saveButton->setEnabled(false);
    }
    post(shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS);
    if (picker) {
        picker->dismissModalViewControllerAnimated(true);
    }
    if (m_goBack) {
        discard();
    }
}
