/*
 * Creates a banner through the ad client with itself as delegate, keeps it in a guarded pointer,
 * and adds it to the host view at the top or the bottom edge. The client then calls back in
 * several cases. It asks for its configuration, which is built from MakerSettings with the account
 * chosen by type. When an ad arrives, the banner is re-centred and a PubAdBannerDelegate host is
 * told. When the client asks for fill content, a fixed red label goes into the banner. Commands
 * from the bus reach the same load and resize paths through handleCommand.
 */
#include "shell/notices/SystemAdBannerDelegate.h"

#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "shell/notices/MakerSettings.h"
#include "shell/notices/PubAdBannerDelegate.h"

using namespace platform;

namespace {

const QSizeF kFilledBannerSize(320, 50);
constexpr qreal kFilledBannerFontSize = 17;

// The account a banner of this type reports to.
int accountOf(int type) {
    // Example: type 1 gives account 1; type 0, 2 or any other value gives account 2.
    return type == 1 ? 1 : 2;
}

}  // namespace

SystemAdBannerDelegate::SystemAdBannerDelegate(QObject* parent) : BaseController(parent) {}

SystemAdBannerDelegate::~SystemAdBannerDelegate() {
    // Detaches the banner and schedules its deletion while the guarded pointers are still set.
    setAdView(nullptr);
    m_cmd.reset();
    m_superView = nullptr;
}

void SystemAdBannerDelegate::setAdView(AdBannerView* adView) {
    if (m_adView == adView) {
        return;
    }
    // The old banner leaves its view and loses its delegate before deferred deletion, so it no
    // longer calls back into this object. Passing the same banner again does nothing.
    if (AdBannerView* old = m_adView) {
        old->removeFromSuperview();
        old->setDelegate(nullptr);
        old->deleteLater();
    }
    m_adView = adView;
}

void SystemAdBannerDelegate::loadAdBannerView() {
    View* host = m_superView;
    // Without a host view no banner is requested at all.
    if (!host) {
        return;
    }
    AdBannerView* banner = AdBannerView::requestAdBannerViewWithDelegate(this);
    setAdView(banner);
    const QSizeF size = banner->actualAdSize();
    // Example: a 480-high host and a 50-high ad give y = 430 at the bottom; at the top y is 0. x
    // stays 0 until adjustAdSize centres it.
    const qreal y = m_isAtBottom ? host->bounds().height() - size.height() : 0;
    banner->setFrame(QRectF(QPointF(0, y), size));
    banner->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin);
    host->addSubview(banner);
}

void SystemAdBannerDelegate::adjustAdSize() {
    View* host = m_superView;
    AdBannerView* banner = m_adView;
    if (!host || !banner) {
        return;
    }
    const QSizeF size = banner->actualAdSize();
    const QSizeF hostSize = host->bounds().size();
    // Example: a 480-wide host and a 320-wide ad put the banner at x = 80.
    const QPointF origin((hostSize.width() - size.width()) * 0.5,
                         m_isAtBottom ? hostSize.height() - size.height() : 0);
    // Both the origin and the size are computed now; the animation only moves the banner to them
    // over kResizeSeconds.
    Animation::animate(kResizeSeconds,
                       [banner, origin, size] { banner->setFrame(QRectF(origin, size)); });
}

std::optional<BaseOutPutResultBean> SystemAdBannerDelegate::handleCommand(
    const std::shared_ptr<BaseCommandBean>& command) {
    // Set before the null check; a command of another type leaves m_cmd empty because the cast
    // fails.
    m_cmd = std::dynamic_pointer_cast<AdBannerCommandBean>(command);
    if (!command) {
        return std::nullopt;
    }
    // Unknown command identifiers are ignored, and every path returns no result.
    if (command->commandID() == QLatin1String("loadAdBannerView")) {
        loadAdBannerView();
    } else if (command->commandID() == QLatin1String("adjustAdSize")) {
        adjustAdSize();
    }
    return std::nullopt;
}

AdBannerConfiguration SystemAdBannerDelegate::adBannerConfiguration(AdBannerView* banner) {
    Q_UNUSED(banner);
    const int account = accountOf(m_type);
    AdBannerConfiguration configuration;
    // The application key and the reporting channel follow the same account.
    configuration.applicationKey = MakerSettings::adApplicationKey(account);
    configuration.testMode = false;
    // Postal code, income, date of birth and location stay unknown: nothing about the viewer
    // is made up or handed to the ad networks.
    configuration.textColor = Qt::white;
    configuration.backgroundColor = Qt::black;
    // All four service addresses share this one base from the settings.
    const QString service = MakerSettings::adServiceURL();
    configuration.customAdURL = QUrl(service + QStringLiteral("/custom.php"));
    configuration.clickMetricURL = QUrl(service + QStringLiteral("/exclick.php"));
    configuration.impressionMetricURL = QUrl(service + QStringLiteral("/exmet.php"));
    configuration.configurationURL = QUrl(service + QStringLiteral("/getInfo.php"));

    AdBannerConfiguration::Network& network = configuration.network;
    network.companyName = QStringLiteral("kestrelworks");
    network.applicationName = MakerSettings::adApplicationName();
    network.clientIdentifier = MakerSettings::adPublisherIdentifier();
    network.keywords = MakerSettings::adKeywords();
    network.hostIdentifier = QStringLiteral("HostID");
    network.allowsMediumSafetyLevel = true;
    network.alternateAdURL = QUrl(MakerSettings::adWebURL());
    network.webContentURL = QUrl(MakerSettings::adWebURL());
    network.alternateAdColor = Qt::black;
    network.adURLColor = Qt::black;
    network.borderColor = Qt::black;
    network.topBackgroundColor = Qt::black;
    network.linkColor = Qt::white;
    network.reportingChannels = {MakerSettings::adReportingChannel(account)};
    return configuration;
}

ViewController* SystemAdBannerDelegate::viewControllerForPresentingModalView() {
    // May be null once the host controller is gone, since the pointer is guarded.
    return m_superViewController;
}

void SystemAdBannerDelegate::adBannerViewDidReceiveAd(AdBannerView* banner) {
    Q_UNUSED(banner);
    adjustAdSize();
    // Only a host controller that is a PubAdBannerDelegate is told; any other host only gets the
    // re-centring.
    if (auto* host = dynamic_cast<PubAdBannerDelegate*>(m_superViewController.data())) {
        host->didReceiveAdView();
    }
}

void SystemAdBannerDelegate::adBannerViewWillPresentFullScreenModal(AdBannerView* banner) {
    Q_UNUSED(banner);
    log(QStringLiteral("SimpleView: will present full screen modal"));
}

void SystemAdBannerDelegate::adBannerViewDidDismissFullScreenModal(AdBannerView* banner) {
    Q_UNUSED(banner);
    log(QStringLiteral("SimpleView: did dismiss full screen modal"));
}

void SystemAdBannerDelegate::adBannerViewDidReceiveRequestToFillBanner(AdBannerView* banner) {
    if (!banner) {
        return;
    }
    // The label is 320 by 50 in a 17-point bold system font, and the banner is re-centred
    // afterwards at its ad size.
    auto* label = new Label(QRectF(QPointF(0, 0), kFilledBannerSize));
    label->setBackgroundColor(Qt::red);
    label->setTextColor(Qt::white);
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::boldSystemFontOfSize(kFilledBannerFontSize));
    label->setText(QStringLiteral("Generic Notification"));
    banner->replaceBannerContentWithView(label);
    adjustAdSize();
}
