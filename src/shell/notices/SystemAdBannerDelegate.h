// The glue between a host screen and the ad banner client: it requests a banner, places it
// along the top or the bottom edge of the host view, re-centres it (in 0.7 seconds) whenever an
// ad arrives, then tells the host controller (PubAdBannerDelegate) so it can make room, and
// answers the client's configuration questions.
//
// Accounts (application keys, publisher identifier, reporting channels) are build settings
// (MakerSettings). Nothing about the viewer is told: postal code, income, date of birth and
// location are answered "unknown". A host sets superView, superViewController and isAtBottom,
// then calls loadAdBannerView once; destroying the delegate removes the banner.
// It can also be driven through the command bus ("loadAdBannerView", "adjustAdSize").
// Main thread only.
#pragma once

#include <QPointer>

#include <memory>

#include "platform/services/AdBannerView.h"
#include "shell/base/BaseController.h"
#include "shell/notices/AdBannerCommandBean.h"

class SystemAdBannerDelegate : public BaseController, public platform::AdBannerViewDelegate {
    Q_OBJECT
public:
    static constexpr double kResizeSeconds = 0.7;

    explicit SystemAdBannerDelegate(QObject* parent = nullptr);
    ~SystemAdBannerDelegate() override;

    platform::AdBannerView* adView() const { return m_adView; }
    void setAdView(platform::AdBannerView* adView);
    platform::View* superView() const { return m_superView; }
    void setSuperView(platform::View* superView) { m_superView = superView; }
    // Not retained; answers PubAdBannerDelegate when it adopts it.
    platform::ViewController* superViewController() const { return m_superViewController; }
    void setSuperViewController(platform::ViewController* controller) {
        m_superViewController = controller;
    }
    bool isAtBottom() const { return m_isAtBottom; }
    void setIsAtBottom(bool isAtBottom) { m_isAtBottom = isAtBottom; }
    // 1 selects the first account; any other value the second.
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    std::shared_ptr<AdBannerCommandBean> cmd() const { return m_cmd; }
    void setCmd(std::shared_ptr<AdBannerCommandBean> cmd) { m_cmd = std::move(cmd); }

    // Requests the banner and places it at its ad size along the chosen edge, from the left.
    void loadAdBannerView();
    // Centres the banner along its edge at its ad size.
    void adjustAdSize();

    std::optional<BaseOutPutResultBean> handleCommand(
        const std::shared_ptr<BaseCommandBean>& command) override;

    platform::AdBannerConfiguration adBannerConfiguration(platform::AdBannerView* banner) override;
    platform::ViewController* viewControllerForPresentingModalView() override;
    void adBannerViewDidReceiveAd(platform::AdBannerView* banner) override;
    void adBannerViewWillPresentFullScreenModal(platform::AdBannerView* banner) override;
    void adBannerViewDidDismissFullScreenModal(platform::AdBannerView* banner) override;
    void adBannerViewDidReceiveRequestToFillBanner(platform::AdBannerView* banner) override;

private:
    QPointer<platform::AdBannerView> m_adView;
    QPointer<platform::View> m_superView;
    QPointer<platform::ViewController> m_superViewController;
    bool m_isAtBottom = false;
    std::shared_ptr<AdBannerCommandBean> m_cmd;
    int m_type = 0;
};
