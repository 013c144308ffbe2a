/*
 * Rebuilds the settings version screen's view. loadView lets the base class build its table, then
 * moves that table under a new full-screen root that also holds a background picture. viewDidLoad
 * then fills the picture from the theme and adds the shared top bar with the title and Back.
 * m_bgView is created in loadView and only given its picture in viewDidLoad, so the two must run
 * in that order. Back dismisses this controller's modal presentation.
 */
#include "jigsaw/screen/PJPubSettingVersionsController.h"

#include "jigsaw/screen/PJUIImage.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

const QRectF kScreenFrame(0, 0, Window::kScreenWidth, Window::kScreenHeight);
const QRectF kTopBarFrame(0, 0, 320, 44);
// The table fills the screen below the 44-point top bar, so its height is the screen height minus
// 44.
const QRectF kTableFrame(0, 44, 320, Window::kScreenHeight - 44);
const QRectF kTitleFrame(20, 10, 280, 24);
const QRectF kBackFrame(4, 7.5, 58, 29);

}  // namespace

PJPubSettingVersionsController::PJPubSettingVersionsController(QObject* parent)
    : PubSettingVersionsController(parent) {}

void PJPubSettingVersionsController::loadView() {
    // The settings' version table, laid below a top bar of the collage screens.
    PubSettingVersionsController::loadView();
    // The table the base loadView has just built; it must exist before it is moved under the new
    // root.
    TableView* table = tableView();
    auto* root = new View(kScreenFrame);
    // Added before the table, so the table lies on top of the background.
    m_bgView = new ImageView(root->bounds());
    root->addSubview(m_bgView);
    table->setFrame(kTableFrame);
    // The table now belongs to the root view, so taking the root as the view keeps it.
    table->setParent(root);
    root->addSubview(table);
    setView(root);
}

void PJPubSettingVersionsController::viewDidLoad() {
    PubSettingVersionsController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    PublicStyleManager& style = PublicStyleManager::sharedPublicStyleManager();
    // Cleared so the themed background shows through the table.
    tableView()->setBackgroundColor(Qt::transparent);
    m_bgView->setImage(
        style.getStyledImageWithTypeWithType(QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));

    // The bar covers y 0 to 44, which is where the table's frame begins.
    ImageView* topBar = makeTopBar(kTopBarFrame);
    view()->addSubview(topBar);
    m_titleLabel = makeTitleBarLabel(kTitleFrame, QStringLiteral("app_version"));
    topBar->addSubview(m_titleLabel);
    m_backButton =
        makeTitleBarButton(kBackFrame, QStringLiteral("fhj_btn"), QStringLiteral("Back"));
    // Back only dismisses this modal screen; nothing else is stored or reset.
    m_backButton->addTarget(
        this, [this] { dismissModalViewControllerAnimated(true); }, ControlEvent::TouchUpInside);
    topBar->addSubview(m_backButton);
}
