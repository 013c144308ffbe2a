#include "platform/services/webengine/WebEngineModule.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkCookie>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

namespace {

using platform::webengine::Navigation;
using platform::webengine::PageHost;

// Whether the browser sends `cookie` to `host` (its domain is the host, or a domain cookie of a
// parent domain).
bool cookieBelongsTo(const QNetworkCookie& cookie, const QString& host) {
    QString domain = cookie.domain().toLower();
    const bool domainCookie = domain.startsWith(QLatin1Char('.'));
    if (domainCookie) {
        domain.remove(0, 1);
    }
    const QString target = host.toLower();
    return target == domain || (domainCookie && target.endsWith(QLatin1Char('.') + domain));
}

// The one profile of the process, made when the first page opens or cookies are first deleted.
class Engine : public QObject {
public:
    static Engine& shared(const QString& storagePath) {
        static Engine* engine = new Engine(storagePath);
        return *engine;
    }

    QWebEngineProfile* profile() const { return m_profile; }

    // A host whose cookies go, those held now and those still read from the disk; the purge
    // lasts until the next page opens, when the disk has long been read.
    void deleteCookies(const QString& host) {
        m_purgedHosts << host;
        const QList<QNetworkCookie> cookies = m_cookies;
        for (const QNetworkCookie& cookie : cookies) {
            if (cookieBelongsTo(cookie, host)) {
                m_profile->cookieStore()->deleteCookie(cookie);
            }
        }
    }
    void pageOpens() { m_purgedHosts.clear(); }

private:
    explicit Engine(const QString& storagePath) {
        // The page's widget is a Qt Quick one; drawn through the graphics API it would render into
        // a texture that only a window's own compositor shows, never a graphics scene (which
        // draws its widgets with a painter). Drawn in software it paints like any widget.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // The engine reports its graphics set-up, some twenty lines, when it starts: that stays
        // out of the user's terminal unless the user's own logging rules (QT_LOGGING_RULES or
        // QT_LOGGING_CONF, which rank above these) ask for it. Its warnings still show.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        // The profile's folder is its user's alone: cookies are sign-ins.
        QDir().mkpath(storagePath);
        QFile::setPermissions(storagePath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_profile = new QWebEngineProfile(QStringLiteral("pelmora"), this);
        m_profile->setPersistentStoragePath(storagePath);
        m_profile->setCachePath(QDir(storagePath).filePath(QStringLiteral("Cache")));
        m_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        QWebEngineSettings* settings = m_profile->settings();
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
        settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        QWebEngineCookieStore* store = m_profile->cookieStore();
        connect(
            store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& cookie) {
                const bool purged =
                    std::any_of(m_purgedHosts.begin(), m_purgedHosts.end(),
                                [&](const QString& host) { return cookieBelongsTo(cookie, host); });
                if (purged) {
                    m_profile->cookieStore()->deleteCookie(cookie);
                    return;
                }
                m_cookies.removeIf(
                    [&](const QNetworkCookie& held) { return held.hasSameIdentifier(cookie); });
                m_cookies << cookie;
            });
        connect(store, &QWebEngineCookieStore::cookieRemoved, this,
                [this](const QNetworkCookie& cookie) {
                    m_cookies.removeIf(
                        [&](const QNetworkCookie& held) { return held.hasSameIdentifier(cookie); });
                });
        store->loadAllCookies();
    }

    QWebEngineProfile* m_profile = nullptr;
    QList<QNetworkCookie> m_cookies;
    QStringList m_purgedHosts;
};

Navigation navigationOf(QWebEnginePage::NavigationType type) {
    switch (type) {
        case QWebEnginePage::NavigationTypeLinkClicked:
            return Navigation::LinkClicked;
        case QWebEnginePage::NavigationTypeFormSubmitted:
            return Navigation::FormSubmitted;
        case QWebEnginePage::NavigationTypeBackForward:
            return Navigation::BackForward;
        case QWebEnginePage::NavigationTypeReload:
            return Navigation::Reload;
        case QWebEnginePage::NavigationTypeRedirect:
            return Navigation::Redirect;
        default:
            return Navigation::Other;
    }
}

// A page that asks its host before its main frame goes anywhere.
class HostedPage : public QWebEnginePage {
public:
    HostedPage(QWebEngineProfile* profile, PageHost* host, QObject* parent)
        : QWebEnginePage(profile, parent), m_host(host) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (!isMainFrame || m_host->pageAcceptsNavigation(url, navigationOf(type))) {
            return true;
        }
        m_refused = url;
        return false;
    }
    // The page's console is its own business, and may hold what the user typed.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

public:
    // The last address the host kept the page from: its aborted load is no failure.
    QUrl refused() const { return m_refused; }

private:
    PageHost* m_host;
    QUrl m_refused;
};

class EnginePage : public platform::webengine::Page {
public:
    EnginePage(PageHost* host, QWebEngineProfile* profile) : m_host(host) {
        m_view = new QWebEngineView;
        m_page = new HostedPage(profile, host, m_view);
        m_view->setPage(m_page);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        QObject::connect(m_page, &QWebEnginePage::loadingChanged, m_view,
                         [this](const QWebEngineLoadingInfo& info) { loadingChanged(info); });
    }
    ~EnginePage() override { delete m_view; }

    QWidget* widget() override { return m_view; }
    void load(const QUrl& url) override {
        m_stopped = false;
        m_page->load(url);
    }
    void setZoomFactor(qreal factor) override {
        if (!qFuzzyCompare(m_page->zoomFactor(), factor)) {
            m_page->setZoomFactor(factor);
        }
    }
    void stop() override {
        m_stopped = true;
        m_page->triggerAction(QWebEnginePage::Stop);
    }
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) override {
        m_page->runJavaScript(script, [done = std::move(done)](const QVariant& result) {
            if (done) {
                done(result);
            }
        });
    }
    void toPlainText(std::function<void(const QString&)> done) override {
        m_page->toPlainText([done = std::move(done)](const QString& text) {
            if (done) {
                done(text);
            }
        });
    }

private:
    void loadingChanged(const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                m_stopped = false;
                m_host->pageDidStart(info.url());
                break;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                if (!m_stopped) {
                    m_host->pageDidFinish(info.url());
                }
                break;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                // A load the host refused, or one that gave way to the next, is no failure.
                if (!m_stopped && info.url() != m_page->refused() &&
                    !(info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain &&
                      info.errorCode() == kAborted)) {
                    m_host->pageDidFail(info.url(), info.errorString().isEmpty()
                                                        ? QStringLiteral("the page did not load")
                                                        : info.errorString());
                }
                break;
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                break;
        }
    }

    // Chromium's net::ERR_ABORTED.
    static constexpr int kAborted = -3;

    PageHost* m_host;
    QWebEngineView* m_view = nullptr;
    HostedPage* m_page = nullptr;
    bool m_stopped = false;
};

}  // namespace

extern "C" {

platform::webengine::Page* pelmora_webengine_open_page(PageHost* host, const QString& storagePath) {
    Engine& engine = Engine::shared(storagePath);
    engine.pageOpens();
    return new EnginePage(host, engine.profile());
}

void pelmora_webengine_delete_cookies(const QString& storagePath, const QUrl& url) {
    if (!url.host().isEmpty()) {
        Engine::shared(storagePath).deleteCookies(url.host());
    }
}
}
