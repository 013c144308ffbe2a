// PstOAuthView: the page on which the user authorises a sharer's request token. It loads the
// service's authorisation page and watches every address the page moves to: the one whose
// scheme, host, port and path are those of the sharer's callback address is not loaded, and its
// query and fragment parameters are reported as a success. A page that fails to load reports a
// failure; Cancel reports a cancel. It reports at most once. Main thread only.
#pragma once

#include <QMap>
#include <QPointer>
#include <QUrl>

#include <functional>

#include "platform/services/WebView.h"
#include "platform/ui/ViewController.h"

class PstOAuthView : public platform::ViewController, public platform::WebViewDelegate {
    Q_OBJECT
public:
    using Success = std::function<void(const QMap<QString, QString>& queryParams)>;
    using Failure = std::function<void(const QString& error)>;
    using Cancel = std::function<void()>;

    PstOAuthView(const QUrl& url, const QUrl& callbackURL, QObject* parent = nullptr);

    void setHandlers(Success success, Failure failure, Cancel cancel);
    platform::WebView* webView();
    // Whether `url` is the callback address (never decided by a part of its text).
    static bool isCallback(const QUrl& url, const QUrl& callbackURL);

    bool webViewShouldStartLoadWithRequestNavigationType(
        platform::WebView* webView, const QUrl& url, platform::WebViewNavigationType type) override;
    void webViewDidFailLoadWithError(platform::WebView* webView, const QString& error) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void cancel();

    QUrl m_url;
    QUrl m_callbackURL;
    QPointer<platform::WebView> m_webView;
    Success m_success;
    Failure m_failure;
    Cancel m_cancel;
    bool m_reported = false;
};
