/*
 * Loads the authorisation page in a WebView that it creates on first use and acts as that view's
 * delegate. It catches the navigation to the callback address before that address loads. The three
 * handlers given to setHandlers are its only outlet, and m_reported lets the first of success,
 * failure or cancel win and silences the rest. The bar's Cancel button and a failed load both end
 * the page this way.
 */
#include "share/services/PstOAuthView.h"

#include <QUrlQuery>

#include "platform/core/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

using namespace platform;

PstOAuthView::PstOAuthView(const QUrl& url, const QUrl& callbackURL, QObject* parent)
    : ViewController(parent), m_url(url), m_callbackURL(callbackURL) {
    auto* cancelItem = new BarButtonItem(BarButtonItem::SystemItem::Cancel, this);
    // The Cancel item in the right bar slot routes to cancel(), which reports through the cancel
    // handler.
    cancelItem->setTargetAction(this, [this] { cancel(); });
    navigationItem()->setRightBarButtonItem(cancelItem);
}

void PstOAuthView::setHandlers(Success success, Failure failure, Cancel cancel) {
    m_success = std::move(success);
    m_failure = std::move(failure);
    m_cancel = std::move(cancel);
}

WebView* PstOAuthView::webView() {
    // view() makes the view load if it has not, which sets m_webView before it is returned.
    view();
    return m_webView;
}

bool PstOAuthView::isCallback(const QUrl& url, const QUrl& callbackURL) {
    if (!url.isValid() || !callbackURL.isValid()) {
        return false;
    }
    const auto path = [](const QUrl& u) {
        const QString p = u.path();
        return p.isEmpty() ? QStringLiteral("/") : p;
    };
    return url.scheme().compare(callbackURL.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(callbackURL.host(), Qt::CaseInsensitive) == 0 &&
           url.port(-1) == callbackURL.port(-1) && path(url) == path(callbackURL);
}

void PstOAuthView::loadView() {
    auto* web = new WebView(
        QRectF(0, 0, Window::kScreenWidth, Window::kScreenHeight - Window::kStatusBarHeight - 44));
    web->setDelegate(this);
    m_webView = web;
    setView(web);
}

void PstOAuthView::viewDidLoad() {
    m_webView->loadRequest(m_url);
}

bool PstOAuthView::webViewShouldStartLoadWithRequestNavigationType(WebView* webView,
                                                                   const QUrl& url,
                                                                   WebViewNavigationType type) {
    if (!isCallback(url, m_callbackURL)) {
        // Every address other than the callback loads as usual.
        return true;
    }
    if (!m_reported) {
        m_reported = true;
        // Services that hand the token to the page itself put it in the fragment.
        QMap<QString, QString> params;
        // Query items are read first and fragment items second; insert replaces existing entries,
        // so "?oauth_token=a#oauth_token=b" reports "b".
        for (const QUrlQuery& part :
             {QUrlQuery(url), QUrlQuery(url.fragment(QUrl::FullyEncoded))}) {
            for (const auto& [name, value] : part.queryItems(QUrl::FullyDecoded)) {
                params.insert(name, value);
            }
        }
        if (m_success) {
            m_success(params);
        }
    }
    // The callback address is never loaded, including repeats after the report.
    return false;
}

void PstOAuthView::webViewDidFailLoadWithError(WebView* webView, const QString& error) {
    // A load failure after any earlier report is ignored.
    if (!m_reported) {
        m_reported = true;
        if (m_failure) {
            m_failure(error);
        }
    }
}

void PstOAuthView::cancel() {
    if (!m_reported) {
        m_reported = true;
        // m_webView is null when the view never loaded, so there is nothing to stop.
        if (m_webView) {
            m_webView->stopLoading();
        }
        if (m_cancel) {
            m_cancel();
        }
    }
}
