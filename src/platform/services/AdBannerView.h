// The ad-mediation banner client on a machine without an ad network: requesting a banner gives a
// 320 x 50 view that, on the next pass of the event loop, asks its delegate for the client
// configuration, then shows the house banner of the package as its ad (the pictures
// common/AdBanner/house_bg and house_title). Nothing is fetched or sent anywhere; the
// configuration answered last is kept (lastConfiguration) so hosts can see what a real network
// would have been told.
//
// Events reach the delegate on the main thread: a new configuration, then an ad received, or
// a failure when the package has no house banner, or "ads are off" when the configuration names
// no application key. Main thread only.
// Not reproduced: rotation between networks, refresh timers, full-screen ads, click reports.
#pragma once

#include <QColor>
#include <QDate>
#include <QLatin1String>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QUrl>

#include <optional>

#include "platform/core/DelegatePointer.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/View.h"

namespace platform {

class AdBannerView;
class ViewController;

// What the client asks the application before it requests ads. Facts about the viewer are
// optional: an empty one is sent as "unknown".
struct AdBannerConfiguration {
    QString applicationKey;
    bool testMode = false;
    std::optional<QString> postalCode;
    std::optional<qint64> incomeLevel;
    std::optional<QDate> dateOfBirth;
    std::optional<LocationCoordinate2D> location;
    QColor textColor;
    QColor backgroundColor;
    QUrl customAdURL;
    QUrl clickMetricURL;
    QUrl impressionMetricURL;
    QUrl configurationURL;
    // What the ad network behind the mediation service is told.
    struct Network {
        QString companyName;
        QString applicationName;
        QString clientIdentifier;
        QString keywords;
        QString hostIdentifier;
        bool allowsMediumSafetyLevel = false;
        QUrl alternateAdURL;
        QUrl webContentURL;
        QColor alternateAdColor;
        QColor adURLColor;
        QColor borderColor;
        QColor topBackgroundColor;
        QColor linkColor;
        QStringList reportingChannels;
    } network;
};

class AdBannerViewDelegate {
public:
    virtual ~AdBannerViewDelegate() = default;
    virtual AdBannerConfiguration adBannerConfiguration(AdBannerView* banner) = 0;
    // The controller that would present a full-screen ad.
    virtual ViewController* viewControllerForPresentingModalView() = 0;

    virtual void adBannerViewDidReceiveAd(AdBannerView* banner) {}
    virtual void adBannerViewDidFailToReceiveAd(AdBannerView* banner) {}
    virtual void adBannerViewAdsAreOff(AdBannerView* banner) {}
    virtual void adBannerViewDidReceiveConfig(AdBannerView* banner) {}
    virtual void adBannerViewWillPresentFullScreenModal(AdBannerView* banner) {}
    virtual void adBannerViewDidDismissFullScreenModal(AdBannerView* banner) {}
    // No network has an ad: the application may fill the banner itself.
    virtual void adBannerViewDidReceiveRequestToFillBanner(AdBannerView* banner) {}
};

class AdBannerView : public View {
    Q_OBJECT
public:
    static constexpr QSizeF kBannerSize{320, 50};

    // A new banner (the caller owns it) that requests its first ad on the next event-loop pass.
    [[nodiscard]] static AdBannerView* requestAdBannerViewWithDelegate(
        AdBannerViewDelegate* delegate);

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    AdBannerViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AdBannerViewDelegate* delegate) { m_delegate.reset(delegate); }

    // The size of the ad shown (the banner's size before the first ad).
    QSizeF actualAdSize() const;
    bool hasAd() const { return m_content != nullptr; }
    // What the application fills the banner with replaces the ad; the banner owns `view`.
    void replaceBannerContentWithView(View* view);
    View* contentView() const { return m_content; }
    std::optional<AdBannerConfiguration> lastConfiguration() const { return m_configuration; }

private:
    explicit AdBannerView(QObject* parent = nullptr);
    void requestAd();
    // The house banner, or nullptr when the package lacks one of its pictures.
    View* makeHouseBanner();

    DelegatePointer<AdBannerViewDelegate> m_delegate;
    QPointer<View> m_content;
    std::optional<AdBannerConfiguration> m_configuration;
};

}  // namespace platform
