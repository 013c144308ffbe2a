// WebView: the phone framework's web view, on a real browser engine (Qt WebEngine, in a module of
// its own that opens with the first page: launches that show no page never load it). Pages run
// their scripts, keep their cookies and submit their forms as in any browser; taps on the view
// are the mouse on the page, a drag (or the wheel) scrolls it, and keys go to the page once it has
// been tapped. The page is drawn in the window's scene like any view (under views above it,
// clipped and moved with its superviews) at the window's own pixel density: a CSS pixel is a point.
//
// Every main-frame navigation asks the delegate first, before anything is loaded from the new
// address: a refusal stops it there and the page shown stays. Safe by default: only http and
// https pages load (anything else fails with a message and never reaches the engine), pages open
// no windows, run no plug-ins and cannot read local files, and a load that has not ended after
// kTimeoutMs (or what setLoadTimeoutMs set) fails. Cookies, cache and local storage live in the
// sandbox (Library/WebEngine, owner-only) and are shared by every web view.
//
// Delegate order per load: shouldStartLoad (a refusal ends it there), didStartLoad, then
// didFinishLoad or didFailLoadWithError. stopLoading ends a load silently. Main thread only.
// Not reproduced: back/forward history controls, zooming, data detectors.
#pragma once

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

#include "platform/core/DelegatePointer.h"
#include "platform/services/webengine/WebEngineModule.h"
#include "platform/ui/View.h"

class QGraphicsProxyWidget;
class QWidget;

namespace platform {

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

class WebView : public View, private webengine::PageHost {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 30000;
    // For loads that start after it; tests lengthen it so that a loaded machine fails no page.
    static void setLoadTimeoutMs(int msec);

    explicit WebView(const QRectF& frame = {}, QObject* parent = nullptr);
    ~WebView() override;

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    WebViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(WebViewDelegate* delegate) { m_delegate.reset(delegate); }

    // Starts on the next pass of the event loop (a later load or stopLoading replaces it).
    void loadRequest(const QUrl& url);
    void stopLoading();
    // A page is being loaded (not counting a load that has not started yet).
    bool isLoading() const { return m_loading; }
    // The page shown, or the one loading.
    QUrl request() const { return m_url; }
    // The text of the page shown as it was when it finished loading, without markup (empty
    // before the first page).
    QString pageText() const { return m_pageText; }
    // Where the first link to `href` (as written in the page) lay when the page finished
    // loading, in this view's coordinates; empty when the page has no such link in sight.
    QRectF rectForLink(const QString& href) const;
    // Runs `script` in the page shown; `done` gets its result (nothing without a page).
    void stringByEvaluatingJavaScript(const QString& script,
                                      std::function<void(const QVariant& result)> done = {});

    // Deletes the cookies the web views keep for `url`'s host (a sign-out of a service's pages).
    static void deleteCookiesForURL(const QUrl& url);
    // Where the web views keep cookies, cache and local storage.
    static QString storagePath();

    void layoutSubviews() override;
    void didMoveToWindow() override;
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

private:
    bool openPage();
    void load(const QUrl& url);
    void fail(const QString& error);
    void sendMouse(QEvent::Type type, const QPointF& pointInView);
    void sendScroll(const QPointF& pointInView, const QPointF& delta);
    QPointF pagePoint(const QPointF& pointInView) const;
    // The engine's widget that takes the page's mouse and keys (with a page open).
    QWidget* inputWidget() const;
    qreal pixelScale() const;

    bool pageAcceptsNavigation(const QUrl& url, webengine::Navigation type) override;
    void pageDidStart(const QUrl& url) override;
    void pageDidFinish(const QUrl& url) override;
    void pageDidFail(const QUrl& url, const QString& error) override;

    DelegatePointer<WebViewDelegate> m_delegate;
    std::unique_ptr<webengine::Page> m_page;
    QGraphicsProxyWidget* m_proxy = nullptr;
    QTimer m_timeout;
    QUrl m_url;
    // The address this view was asked to load: the delegate heard of it already.
    QUrl m_requested;
    bool m_loading = false;
    int m_loadSerial = 0;  // loads asked for and not begun
    int m_pageSerial = 0;  // what the engine reports of its current load
    QString m_pageText;
    QHash<QString, QRectF> m_links;
    // The touch on the page: a tap until it has moved kDragSlop points, a scroll from then on.
    static constexpr qreal kDragSlop = 6;
    QPointF m_touchStart;
    QPointF m_touchLast;
    bool m_scrolling = false;
};

}  // namespace platform
