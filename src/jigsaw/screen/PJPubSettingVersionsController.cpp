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
const QRectF kTableFrame(0, 44, 320, Window::kScreenHeight - 44);
const QRectF kTitleFrame(20, 10, 280, 24);
const QRectF kBackFrame(4, 7.5, 58, 29);
constexpr qreal kTitleFontSize = 20;
constexpr qreal kButtonFontSize = 14;

}  // namespace

PJPubSettingVersionsController::PJPubSettingVersionsController(QObject* parent)
    : PubSettingVersionsController(parent) {}

void PJPubSettingVersionsController::loadView() {
    // The settings' version table, laid below a top bar of the collage screens.
    PubSettingVersionsController::loadView();
    TableView* table = tableView();
    auto* root = new View(kScreenFrame);
    m_bgView = new ImageView(root->bounds());
    root->addSubview(m_bgView);
    table->setFrame(kTableFrame);
    root->addSubview(table);
    setView(root);
}

void PJPubSettingVersionsController::viewDidLoad() {
    PubSettingVersionsController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    PublicStyleManager& style = PublicStyleManager::sharedPublicStyleManager();
    tableView()->setBackgroundColor(Qt::transparent);
    m_bgView->setImage(
        style.getStyledImageWithTypeWithType(QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));

    auto* topBar = new ImageView(kTopBarFrame);
    topBar->setImage(style.getStyledImage(QStringLiteral("FacTopBar/fa_sl_bg")));
    topBar->setUserInteractionEnabled(true);
    view()->addSubview(topBar);
    m_titleLabel = new Label(kTitleFrame);
    m_titleLabel->setText(localizedString(QStringLiteral("app_version")));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setFont(Font::boldSystemFontOfSize(kTitleFontSize));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    topBar->addSubview(m_titleLabel);
    m_backButton = new Button(kBackFrame);
    m_backButton->setBackgroundImageForState(
        StretchableImage(getUIImageByName(QStringLiteral("fhj_btn"))), ControlState::Normal);
    m_backButton->setBackgroundImageForState(
        StretchableImage(getUIImageByName(QStringLiteral("fhj_btn1"))), ControlState::Highlighted);
    m_backButton->setTitleForState(localizedString(QStringLiteral("Back")), ControlState::Normal);
    m_backButton->titleLabel()->setFont(Font::boldSystemFontOfSize(kButtonFontSize));
    m_backButton->addTarget(
        this, [this] { dismissModalViewControllerAnimated(true); }, ControlEvent::TouchUpInside);
    topBar->addSubview(m_backButton);
}
