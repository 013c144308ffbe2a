/*
 * Shows the web server's status from two sources: the last status and address copied from
 * AlbumD2DManager in setManager, and the manager's status notifications handled by
 * updateHttpServerStatus. Each path first asks the Wi-Fi check; when it fails, a no-connection
 * text replaces the info and refresh is offered. Texts are kept in fields and reach the labels
 * only through showTexts, which waits until the view is loaded; viewDidLoad then shows the stored
 * status, so nothing heard earlier is lost. The refresh button stops and starts the server through
 * the manager.
 */
#include "d2d/screens/ServerStatusViewController.h"

#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/screens/D2DScreenStyle.h"
#include "d2d/screens/D2DWifiStatus.h"
#include "d2d/server/D2DServer.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "shell/widgets/PstActivityIndicator.h"

namespace {

// The page's layout on a phone, in a tab under a navigation bar (320 x 367 points).
const QRectF kPcImageFrame(70, 16, 180, 135);
// The status, info and credential lines stack below the picture (which ends at 151) with 2-point
// gaps (184 to 186, 226 to 228). The 44-point refresh button is centred: 138 + 22 = 160 in a
// 320-point width.
const QRectF kStatusLabelFrame(10, 160, 300, 24);
const QRectF kInfoLabelFrame(10, 186, 300, 40);
const QRectF kCredentialLabelFrame(10, 228, 300, 36);
const QRectF kRefreshButtonFrame(138, 276, 44, 44);

platform::Label* makeLabel(const QRectF& frame, const QFont& font, const QColor& colour,
                           int lines) {
    // Every label is centred, word-wrapped and stretches with the view's width. The lines argument
    // caps how many rows it may take.
    auto* label = new platform::Label(frame);
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setNumberOfLines(lines);
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    label->setBackgroundColor(Qt::transparent);
    label->setAutoresizingMask(platform::View::FlexibleWidth);
    return label;
}

}  // namespace

// The check defaults to the process-wide D2DWifiStatus::isActive, and tests may replace it for
// this page with setWifiCheck.
ServerStatusViewController::ServerStatusViewController(QObject* parent)
    : ViewController(parent), m_wifiActive(&D2DWifiStatus::isActive) {}

ServerStatusViewController::~ServerStatusViewController() {
    // Removes every observer this page registered, so no notification reaches the lambda that
    // captures this after destruction.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ServerStatusViewController::setManager(AlbumD2DManager* manager) {
    m_manager = manager;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Any earlier subscription is dropped first, so calling setManager twice never registers two
    // handlers. A null manager leaves the page unsubscribed, with the previously stored texts
    // kept.
    center.removeObserver(this, QString(AlbumD2DManager::kStatusNotification));
    if (!manager) {
        return;
    }
    m_serverInfo = manager->httpServerAddress();
    m_serverStatus = manager->httpServerStatus();
    center.addObserver(this, QString(AlbumD2DManager::kStatusNotification),
                       [this](const platform::Notification& notification) {
                           updateHttpServerStatus(notification.userInfo);
                       });
    // Before viewDidLoad this only fills the text fields; showTexts puts them on the labels later.
    showStoredStatus();
}

void ServerStatusViewController::loadView() {
    ViewController::loadView();
    platform::View* root = view();
    root->setBackgroundColor(Qt::white);
    m_pcImageView = new platform::ImageView(kPcImageFrame, root);
    m_pcImageView->setAutoresizingMask(platform::View::FlexibleLeftMargin |
                                       platform::View::FlexibleRightMargin);
    root->addSubview(m_pcImageView);
    m_serverStatusLabel =
        makeLabel(kStatusLabelFrame, platform::Font::boldSystemFontOfSize(17), Qt::black, 1);
    root->addSubview(m_serverStatusLabel);
    m_serverInfoLabel =
        makeLabel(kInfoLabelFrame, platform::Font::systemFontOfSize(15), QColor(40, 40, 40), 2);
    root->addSubview(m_serverInfoLabel);
    m_credentialLabel = makeLabel(kCredentialLabelFrame, platform::Font::systemFontOfSize(13),
                                  QColor(100, 100, 100), 2);
    root->addSubview(m_credentialLabel);
    m_refreshButton = new platform::Button(kRefreshButtonFrame, root);
    m_refreshButton->setAutoresizingMask(platform::View::FlexibleLeftMargin |
                                         platform::View::FlexibleRightMargin);
    m_refreshButton->addTarget(
        this, [this] { refresh(); }, platform::ControlEvent::TouchUpInside);
    root->addSubview(m_refreshButton);
}

void ServerStatusViewController::viewDidLoad() {
    // loadUI
    m_pcImageView->setImage(D2DScreenStyle::picture(QStringLiteral("pc")));
    m_refreshButton->setImageForState(D2DScreenStyle::picture(QStringLiteral("sx")),
                                      platform::ControlState::Normal);
    showStoredStatus();
    setTitle(platform::localizedString(QStringLiteral("PC transfer")));
}

void ServerStatusViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    D2DScreenStyle::applyBar(this);
}

void ServerStatusViewController::showStoredStatus() {
    // The button stays hidden unless the no-Wi-Fi branch reveals it, because a stored status does
    // not count as a problem.
    m_refreshButtonHidden = true;
    if (!m_wifiActive()) {
        showNoWifi();
        return;
    }
    // Empty stored values leave the earlier text in place. For example, before the manager reports
    // anything the labels stay empty.
    if (!m_serverStatus.isEmpty()) {
        m_serverStatusLabelText = m_serverStatus;
    }
    if (!m_serverInfo.isEmpty()) {
        m_serverInfoLabelText = m_serverInfo;
    }
    showCredential();
}

void ServerStatusViewController::updateHttpServerStatus(const QVariantMap& notice) {
    if (!m_wifiActive()) {
        showNoWifi();
        return;
    }
    // A notice without the object key means the server failed to start, so the texts are cleared
    // and refresh is offered. m_serverStatus and m_serverInfo keep their old values.
    if (!notice.contains(QString(AlbumD2DManager::kStatusObjectKey))) {
        m_serverStatusLabelText =
            platform::localizedString(QStringLiteral("Service is not running"));
        m_serverInfoLabelText.clear();
        m_credentialLabelText.clear();
        m_refreshButtonHidden = false;
        showTexts();
        return;
    }
    const QVariant object = notice.value(QString(AlbumD2DManager::kStatusObjectKey));
    // Anything other than a list of exactly two strings is ignored and leaves the page as it was.
    // A valid list holds the status first and the address second.
    if (object.typeId() != QMetaType::QStringList) {
        return;
    }
    const QStringList texts = object.toStringList();
    if (texts.size() != 2) {
        return;
    }
    // The values are stored as well as shown, so a later showStoredStatus, as in viewDidLoad,
    // repeats them.
    m_serverStatus = texts[0];
    m_serverInfo = texts[1];
    m_serverStatusLabelText = m_serverStatus;
    m_serverInfoLabelText = m_serverInfo;
    showCredential();
}

void ServerStatusViewController::refresh() {
    if (!m_wifiActive()) {
        showNoWifi();
        return;
    }
    PstActivityIndicator* indicator = PstActivityIndicator::currentIndicator();
    indicator->displayActivity(platform::localizedString(QStringLiteral("Loading...")));
    // Hidden before the restart: a failure's notice arrives during startServer and shows it again.
    m_refreshButtonHidden = true;
    showTexts();
    // With no manager nothing restarts, and the button stays hidden until a later notice or failed
    // Wi-Fi check reveals it.
    if (m_manager) {
        m_manager->stopServer();
        m_manager->startServer();
    }
    indicator->hide();
}

void ServerStatusViewController::showCredential() {
    const D2DServer* server = m_manager ? m_manager->d2dServer() : nullptr;
    // No server or an empty password clears the line. Otherwise the localized template gets the
    // user and then the password in its two lowest placeholders.
    if (!server || server->webAlbumPassword().isEmpty()) {
        m_credentialLabelText.clear();
    } else {
        m_credentialLabelText = platform::localizedString(QStringLiteral("D2D_web_album_login"))
                                    .arg(server->webAlbumUser(), server->webAlbumPassword());
    }
    showTexts();
}

void ServerStatusViewController::showNoWifi() {
    // Only the info and credential lines change; the status line keeps its last text.
    m_serverInfoLabelText = platform::localizedString(QStringLiteral("No Wifi Connection"));
    m_credentialLabelText.clear();
    m_refreshButtonHidden = false;
    showTexts();
}

void ServerStatusViewController::showTexts() {
    // Before loadView the labels are null, so texts are only stored here; viewDidLoad calls
    // showStoredStatus to put them on.
    if (!isViewLoaded()) {
        return;
    }
    m_serverStatusLabel->setText(m_serverStatusLabelText);
    m_serverInfoLabel->setText(m_serverInfoLabelText);
    m_credentialLabel->setText(m_credentialLabelText);
    m_refreshButton->setHidden(m_refreshButtonHidden);
}
