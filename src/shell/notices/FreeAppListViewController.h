// The recommended-applications screen: a modal page of the maker's server listing the maker's
// other applications. Links into the platform store leave the page to the store (the system
// opens them); every other link loads in the page. A link counts as a store link only when its
// address starts with the store's web prefix, so a page cannot hand the system an arbitrary
// address that merely mentions the store. Main thread only.
#pragma once

#include <QPointer>

#include "platform/services/WebView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/NavigationBar.h"
#include "shell/base/BaseViewController.h"

class FreeAppListViewController : public BaseViewController, public platform::WebViewDelegate {
    Q_OBJECT
public:
    explicit FreeAppListViewController(QObject* parent = nullptr);

    // Whether the list's server is reachable now.
    static bool canConnected();
    // The list's address: the configured page, "&appid=" and this application's identifier.
    static QUrl listURL();

    void backButtonClick();

    platform::WebView* webView();
    platform::ActivityIndicatorView* indicatorView();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool webViewShouldStartLoadWithRequestNavigationType(
        platform::WebView* webView, const QUrl& url, platform::WebViewNavigationType type) override;
    void webViewDidStartLoad(platform::WebView* webView) override;
    void webViewDidFinishLoad(platform::WebView* webView) override;
    void webViewDidFailLoadWithError(platform::WebView* webView, const QString& error) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QPointer<platform::NavigationBar> m_navBar;
    QPointer<platform::WebView> m_webView;
    QPointer<platform::ActivityIndicatorView> m_indicatorView;
};
