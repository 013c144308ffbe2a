#include "platform/services/WebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/OnDemandLibrary.h"
#include "platform/core/Sandbox.h"
#include "platform/core/SharedLibrary.h"
#include "platform/http/HttpAddress.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

int g_loadTimeoutMs = WebView::kTimeoutMs;

struct EngineModule {
    decltype(&pelmora_webengine_open_page) openPage = nullptr;
    decltype(&pelmora_webengine_delete_cookies) deleteCookies = nullptr;
};

// Opened when the first page opens (or cookies kept on disk are deleted); null, logged once,
// when it cannot be.
const EngineModule* engineModule() {
    static const OnDemandLibrary<EngineModule> library(
        QStringLiteral("the web engine module"),
        SharedLibrary::modulePath(QStringLiteral(PELMORA_WEBENGINE_MODULE_BUILD_PATH),
                                  QStringLiteral(PELMORA_WEBENGINE_MODULE_INSTALL_PATH)),
        [](EngineModule& f) {
            return LibrarySymbols{{"pelmora_webengine_open_page", f.openPage},
                                  {"pelmora_webengine_delete_cookies", f.deleteCookies}};
        });
    return library.table();
}

bool engineLoaded = false;

WebViewNavigationType navigationType(webengine::Navigation type) {
    switch (type) {
        case webengine::Navigation::LinkClicked:
            return WebViewNavigationType::LinkClicked;
        case webengine::Navigation::FormSubmitted:
            return WebViewNavigationType::FormSubmitted;
        case webengine::Navigation::BackForward:
            return WebViewNavigationType::BackForward;
        case webengine::Navigation::Reload:
            return WebViewNavigationType::Reload;
        case webengine::Navigation::Redirect:
        case webengine::Navigation::Other:
            break;
    }
    return WebViewNavigationType::Other;
}

// Every link of the page with its place in the view, read when the page has loaded.
const QString kLinksScript = QStringLiteral(
    "Array.from(document.querySelectorAll('a[href]')).map(function (a) {"
    "  var r = a.getBoundingClientRect();"
    "  return [a.getAttribute('href'), r.left, r.top, r.width, r.height]; })");

}  // namespace

void WebView::setLoadTimeoutMs(int msec) {
    g_loadTimeoutMs = msec;
}

WebView::WebView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setClipsToBounds(true);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (m_loading) {
            log(QStringLiteral("Error: the page %1 did not load in time").arg(m_url.toString()));
            stopLoading();
            fail(QStringLiteral("the page did not load in time"));
        }
    });
}

WebView::~WebView() {
    ++m_loadSerial;
    ++m_pageSerial;
    m_delegate.reset(nullptr);
    if (m_proxy) {
        m_proxy->setWidget(nullptr);
    }
    m_page.reset();
}

QString WebView::storagePath() {
    return QDir(Sandbox::root()).filePath(QStringLiteral("Library/WebEngine"));
}

void WebView::deleteCookiesForURL(const QUrl& url) {
    // Without a page opened in this run, cookies exist only where a page once kept them.
    if (!engineLoaded && !QDir(storagePath()).exists()) {
        return;
    }
    if (const EngineModule* module = engineModule()) {
        engineLoaded = true;
        module->deleteCookies(storagePath(), url);
    }
}

bool WebView::openPage() {
    if (m_page) {
        return true;
    }
    const EngineModule* module = engineModule();
    if (module == nullptr) {
        return false;
    }
    engineLoaded = true;
    m_page.reset(module->openPage(this, storagePath()));
    m_proxy = new QGraphicsProxyWidget(this);
    m_proxy->setWidget(m_page->widget());
    layoutSubviews();
    return true;
}

void WebView::loadRequest(const QUrl& url) {
    // As on the phone, a load begins on the next pass of the event loop, so a delegate set
    // right after this call still hears about it.
    const int serial = ++m_loadSerial;
    QTimer::singleShot(0, this, [this, url, serial] {
        if (serial == m_loadSerial) {
            load(url);
        }
    });
}

void WebView::load(const QUrl& url) {
    const QPointer<WebView> self(this);
    if (WebViewDelegate* d = delegate()) {
        const bool go = d->webViewShouldStartLoadWithRequestNavigationType(
            this, url, WebViewNavigationType::Other);
        if (!self || !go) {
            return;
        }
    }
    stopLoading();
    if (!isHttpAddress(url)) {
        log(QStringLiteral("Error: the web view loads only http and https pages, not %1")
                .arg(url.toString()));
        fail(QStringLiteral("unsupported address"));
        return;
    }
    if (!openPage()) {
        fail(QStringLiteral("the web engine is not available"));
        return;
    }
    m_url = url;
    m_requested = url;
    m_page->load(url);
}

void WebView::stopLoading() {
    ++m_loadSerial;
    ++m_pageSerial;
    m_timeout.stop();
    m_requested.clear();
    if (m_page) {
        m_page->stop();
    }
    m_loading = false;
}

void WebView::fail(const QString& error) {
    m_loading = false;
    m_timeout.stop();
    if (WebViewDelegate* d = delegate()) {
        d->webViewDidFailLoadWithError(this, error);
    }
}

bool WebView::pageAcceptsNavigation(const QUrl& url, webengine::Navigation type) {
    const auto same = [](const QUrl& a, const QUrl& b) {
        const auto form = [](const QUrl& u) {
            return u.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash);
        };
        return form(a) == form(b);
    };
    if (!m_requested.isEmpty() && same(url, m_requested)) {
        // The load this view started: its delegate said yes already.
        m_requested.clear();
        return true;
    }
    const QPointer<WebView> self(this);
    if (WebViewDelegate* d = delegate()) {
        const bool go =
            d->webViewShouldStartLoadWithRequestNavigationType(this, url, navigationType(type));
        if (!self || !go) {
            return false;
        }
    }
    if (!isHttpAddress(url)) {
        log(QStringLiteral("Error: the web view loads only http and https pages, not %1")
                .arg(url.toString()));
        return false;
    }
    return true;
}

void WebView::pageDidStart(const QUrl& url) {
    ++m_pageSerial;
    m_url = url;
    m_loading = true;
    m_timeout.start(g_loadTimeoutMs);
    if (WebViewDelegate* d = delegate()) {
        d->webViewDidStartLoad(this);
    }
}

void WebView::pageDidFinish(const QUrl& url) {
    m_url = url;
    // The page's text and links are read before the delegate hears of it, so that what it asks
    // of the view is the page just loaded.
    const int serial = m_pageSerial;
    const QPointer<WebView> self(this);
    m_page->toPlainText([this, self, serial](const QString& text) {
        if (!self || serial != m_pageSerial) {
            return;
        }
        m_page->runJavaScript(kLinksScript, [this, self, serial, text](const QVariant& links) {
            if (!self || serial != m_pageSerial) {
                return;
            }
            m_pageText = text;
            m_links.clear();
            for (const QVariant& link : links.toList()) {
                const QVariantList values = link.toList();
                const QString href = values.value(0).toString();
                const QRectF rect(values.value(1).toDouble(), values.value(2).toDouble(),
                                  values.value(3).toDouble(), values.value(4).toDouble());
                if (values.size() == 5 && !m_links.contains(href)) {
                    m_links.insert(href, rect);
                }
            }
            m_loading = false;
            m_timeout.stop();
            if (WebViewDelegate* d = delegate()) {
                d->webViewDidFinishLoad(this);
            }
        });
    });
}

void WebView::pageDidFail(const QUrl& url, const QString& error) {
    log(QStringLiteral("Error: the page %1 did not load: %2").arg(url.toString(), error));
    ++m_pageSerial;
    fail(error);
}

QRectF WebView::rectForLink(const QString& href) const {
    return m_links.value(href).intersected(bounds());
}

void WebView::stringByEvaluatingJavaScript(const QString& script,
                                           std::function<void(const QVariant&)> done) {
    if (!m_page) {
        return;
    }
    const QPointer<WebView> self(this);
    m_page->runJavaScript(script, [self, done = std::move(done)](const QVariant& result) {
        if (self && done) {
            done(result);
        }
    });
}

qreal WebView::pixelScale() const {
    const Window* shownIn = window();
    return shownIn ? shownIn->scale() : 1.0;
}

// The page's widget has the window's pixels, its zoom making a CSS pixel a point, and the proxy
// scales it back to points: at the window's scale its pixels land one on one on the screen's.
void WebView::layoutSubviews() {
    if (!m_proxy) {
        return;
    }
    const qreal scale = pixelScale();
    const QSize pixels((bounds().size() * scale).toSize());
    m_proxy->setScale(1.0 / scale);
    m_proxy->setGeometry(QRectF(bounds().topLeft(), QSizeF(pixels)));
    m_page->setZoomFactor(scale);
}

void WebView::didMoveToWindow() {
    layoutSubviews();
}

QWidget* WebView::inputWidget() const {
    QWidget* widget = m_page->widget();
    return widget->focusProxy() ? widget->focusProxy() : widget;
}

QPointF WebView::pagePoint(const QPointF& pointInView) const {
    return (pointInView - bounds().topLeft()) * pixelScale();
}

// Touches are the mouse on the page; a touch also gives the page the keyboard.
void WebView::sendMouse(QEvent::Type type, const QPointF& pointInView) {
    if (!m_page) {
        return;
    }
    QWidget* target = inputWidget();
    const QPointF at = target->mapFrom(m_page->widget(), pagePoint(pointInView));
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A drag moves the page's content with the finger, as the wheel turned by as much would.
void WebView::sendScroll(const QPointF& pointInView, const QPointF& delta) {
    if (!m_page) {
        return;
    }
    QWidget* target = inputWidget();
    const QPointF at = target->mapFrom(m_page->widget(), pagePoint(pointInView));
    const QPointF pixels = delta * pixelScale();
    // The engine scrolls by the wheel's angle alone: a notch (120) of the desktop's wheel lines,
    // each of 20 pixels.
    const int lines = std::max(1, QGuiApplication::styleHints()->wheelScrollLines());
    const QPoint angle = (pixels * QWheelEvent::DefaultDeltasPerStep / (lines * 20.0)).toPoint();
    QWheelEvent event(at, target->mapToGlobal(at), pixels.toPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// A touch is a tap (the mouse pressed and let go where it ended) unless it moves: then it scrolls
// the page and clicks nothing.
void WebView::touchesBegan(const TouchList& touches) {
    if (touches.size() != 1) {
        return;
    }
    if (m_proxy) {
        // The page takes the keys from the text input that had them.
        if (const Window* shownIn = window()) {
            Keyboard::endEditing(shownIn->windowView(), true);
        }
        m_proxy->setFocus(Qt::MouseFocusReason);
        // Within the proxied widget, the keys go to the engine's input widget (as a click on
        // it would make them), not to the view around it.
        inputWidget()->setFocus(Qt::MouseFocusReason);
    }
    m_touchStart = touches.first().locationInView(this);
    m_touchLast = m_touchStart;
    m_scrolling = false;
}

void WebView::touchesMoved(const TouchList& touches) {
    if (touches.size() != 1) {
        return;
    }
    const QPointF at = touches.first().locationInView(this);
    if (!m_scrolling && QLineF(at, m_touchStart).length() >= kDragSlop) {
        m_scrolling = true;
    }
    if (m_scrolling) {
        sendScroll(at, at - m_touchLast);
        m_touchLast = at;
    }
}

void WebView::touchesEnded(const TouchList& touches) {
    if (touches.size() != 1) {
        return;
    }
    if (!m_scrolling) {
        const QPointF at = touches.first().locationInView(this);
        sendMouse(QEvent::MouseMove, at);
        sendMouse(QEvent::MouseButtonPress, at);
        sendMouse(QEvent::MouseButtonRelease, at);
    }
    m_scrolling = false;
}

void WebView::touchesCancelled(const TouchList& touches) {
    m_scrolling = false;
}

}  // namespace platform
