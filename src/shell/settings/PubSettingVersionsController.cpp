/*
 * Builds the version screen as a grouped table: a header with the styled icon above the
 * application name, one row showing the package version, and a footer button that opens the
 * maker's web site. loadView creates every view and keeps them in QPointer members, which become
 * null if a view is destroyed. viewDidLoad then sets the title and the name text, so it needs
 * loadView to have run first. Each accessor calls view() before reading its member, so a view that
 * is not loaded yet is built first. The controller is both data source and delegate, and no row
 * can be selected.
 */
#include "shell/settings/PubSettingVersionsController.h"

#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/notices/MakerSettings.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// Full screen width; the height leaves out the status bar and a further 44 points. The
// autoresizing mask set in loadView lets the table follow its container whatever this starting
// size is.
const QRectF kViewFrame(0, 0, Window::kScreenWidth,
                        Window::kScreenHeight - Window::kStatusBarHeight - 44);
const QRectF kHeaderFrame(0, 0, 320, 150);
// Centred in the 320-wide header: 124 + 72 + 124 = 320.
const QRectF kIconFrame(124, 20, 72, 72);
// Starts at 100, below the icon, which ends at 20 + 72 = 92. It ends at 134, inside the 150-high
// header.
const QRectF kAppNameFrame(0, 100, 320, 34);
constexpr qreal kAppNameFontSize = 20;
const QColor kAppNameColor(0x4c, 0x56, 0x6c);
const QRectF kFooterFrame(0, 0, 320, 80);
// Centred in the 320-wide footer: 60 + 200 + 60 = 320.
const QRectF kHttpButtonFrame(60, 16, 200, 40);
const QString kIconArt = QStringLiteral("PubSetting/app_icon");
const QString kCellIdentifier = QStringLiteral("PubSettingVersionCell");

}  // namespace

PubSettingVersionsController::PubSettingVersionsController(QObject* parent)
    : ViewController(parent) {}

void PubSettingVersionsController::loadView() {
    auto* table = new TableView(kViewFrame, TableViewStyle::Grouped);
    table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // This controller answers both roles: it supplies the single version row and refuses
    // selection.
    table->setDataSource(this);
    table->setDelegate(this);
    m_tableView = table;

    m_tableHeaderView = new View(kHeaderFrame);
    auto* icon = new ImageView(kIconFrame);
    icon->setContentMode(ContentMode::ScaleAspectFit);
    icon->setImage(PublicStyleManager::sharedPublicStyleManager().getStyledImage(kIconArt));
    m_tableHeaderView->addSubview(icon);
    m_appNameLabel = new Label(kAppNameFrame);
    m_appNameLabel->setBackgroundColor(QColor());
    m_appNameLabel->setTextAlignment(TextAlignment::Center);
    m_appNameLabel->setFont(Font::boldSystemFontOfSize(kAppNameFontSize));
    m_appNameLabel->setTextColor(kAppNameColor);
    m_appNameLabel->setShadowColor(Qt::white);
    m_appNameLabel->setShadowOffset(QPointF(0, 1));
    m_tableHeaderView->addSubview(m_appNameLabel);
    // The header is complete before it is handed to the table, because both its subviews were
    // added above.
    table->setTableHeaderView(m_tableHeaderView);

    m_tableFooterView = new View(kFooterFrame);
    m_httpButton = new Button(ButtonType::RoundedRect, kHttpButtonFrame);
    m_httpButton->setTitleForState(localizedString(QStringLiteral("maker_web_site")),
                                   ControlState::Normal);
    // The lambda captures this, so a click runs httpButtonClick on this controller.
    m_httpButton->addTarget(
        this, [this] { httpButtonClick(); }, ControlEvent::TouchUpInside);
    m_tableFooterView->addSubview(m_httpButton);
    table->setTableFooterView(m_tableFooterView);
    // The table itself is the root view, so the header and footer scroll along with the row.
    setView(table);
}

void PubSettingVersionsController::viewDidLoad() {
    setTitle(localizedString(QStringLiteral("app_version")));
    // m_appNameLabel was created in loadView. Its text is set here, not there, together with the
    // title.
    m_appNameLabel->setText(localizedString(QStringLiteral("app_name")));
}

TableView* PubSettingVersionsController::tableView() {
    view();
    return m_tableView;
}

View* PubSettingVersionsController::tableHeaderView() {
    view();
    return m_tableHeaderView;
}

View* PubSettingVersionsController::tableFooterView() {
    view();
    return m_tableFooterView;
}

Label* PubSettingVersionsController::appNameLabel() {
    view();
    return m_appNameLabel;
}

Button* PubSettingVersionsController::httpButton() {
    view();
    return m_httpButton;
}

void PubSettingVersionsController::httpButtonClick() {
    Application::sharedApplication().openURL(MakerSettings::makerWebSite());
}

int PubSettingVersionsController::tableViewNumberOfRowsInSection(TableView* tableView,
                                                                 int section) {
    // Only section 0 has a row; any other section index gets 0.
    return section == 0 ? 1 : 0;
}

TableViewCell* PubSettingVersionsController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    // A cell from the reuse queue is reconfigured in full below. A new Value1 cell is made only
    // when the queue has none.
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Value1, kCellIdentifier);
    }
    // Together with the nullopt from tableViewWillSelectRowAtIndexPath, the row never highlights
    // or selects.
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->textLabel()->setText(localizedString(QStringLiteral("app_version_str")));
    cell->detailTextLabel()->setText(MakerSettings::packageVersion());
    return cell;
}

std::optional<IndexPath> PubSettingVersionsController::tableViewWillSelectRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    // Returning nullopt refuses selection for every index path.
    return std::nullopt;
}
