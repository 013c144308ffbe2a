// WebView: the phone framework's web view on a machine without a browser engine. It fetches a
// page over http or https (QNetworkAccessManager, on the main event loop) and shows its HTML with
// Qt's rich-text subset (text, headings, lists, tables, links; no scripts, no style sheets, no
// pictures), scrolling vertically. A tap on a link asks the delegate, then loads the link here.
//
// Safe by default: only http and https are fetched (anything else fails with a message and
// never reaches the system), redirects never go from https to http, a page larger than
// kMaxPageBytes or slower than kTimeoutMs fails, and the page cannot make the view read files
// or load anything by itself.
//
// Delegate order per load: shouldStartLoad (a refusal ends it there), didStartLoad, then
// didFinishLoad or didFailLoadWithError. stopLoading ends a load silently. Main thread only.
// Not reproduced: JavaScript, back/forward history, zooming, forms, cookies kept across runs.
#pragma once

#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

#include <memory>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

class QNetworkAccessManager;
class QTextDocument;

namespace platform {

class ScrollView;
class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, Other };

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // False keeps the view from loading `url` (the page shown stays).
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView* webView, const QUrl& url,
                                                                 WebViewNavigationType type) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView* webView) {}
    virtual void webViewDidFinishLoad(WebView* webView) {}
    virtual void webViewDidFailLoadWithError(WebView* webView, const QString& error) {}
};

class WebView : public View {
    Q_OBJECT
public:
    static constexpr qint64 kMaxPageBytes = 2 * 1024 * 1024;
    static constexpr int kTimeoutMs = 30000;

    explicit WebView(const QRectF& frame = {}, QObject* parent = nullptr);
    ~WebView() override;

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    WebViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(WebViewDelegate* delegate) { m_delegate.reset(delegate); }

    // Starts on the next pass of the event loop (a later load or stopLoading replaces it).
    void loadRequest(const QUrl& url);
    void stopLoading();
    // A page is being fetched (not counting a load that has not started yet).
    bool isLoading() const { return m_reply != nullptr; }
    // The page shown, or the one loading.
    QUrl request() const { return m_url; }
    // The text of the page shown, without markup (empty before the first page).
    QString pageText() const;
    // Where the first link to `href` (as written in the page) lies, in this view's coordinates;
    // empty when the page has no such link or it is scrolled out of sight.
    QRectF rectForLink(const QString& href) const;
    ScrollView* scrollView() const { return m_scrollView; }

    void layoutSubviews() override;

private:
    class PageView;
    friend class PageView;

    void load(const QUrl& url, WebViewNavigationType type);
    void linkTapped(const QString& href);
    void replyFinished(QNetworkReply* reply);
    void showPage(const QByteArray& html);
    void layoutPage();

    DelegatePointer<WebViewDelegate> m_delegate;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_received;
    QUrl m_url;
    int m_loadSerial = 0;
    std::unique_ptr<QTextDocument> m_document;
    ScrollView* m_scrollView = nullptr;
    View* m_pageView = nullptr;
};

}  // namespace platform
