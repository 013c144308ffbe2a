/*
 * Shows the recommended-apps web page on a screen with a Back bar, a web view and a loading
 * spinner. The page address is the configured list URL with this package's identifier added as the
 * appid query. The web view reports to this controller only between viewWillAppear and
 * viewWillDisappear, and while attached, a load start shows the spinner and a finish or failure
 * stops it. Links under the configured store prefix do not load in the page and open through the
 * application instead.
 */
#include "shell/notices/FreeAppListViewController.h"

#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "shell/notices/MakerServerRequest.h"
#include "shell/notices/MakerSettings.h"
#include "shell/notices/Util.h"

using namespace platform;

namespace {

// The screen below the status bar; the web view takes what remains under the navigation bar.
const QRectF kViewFrame(0, 0, Window::kScreenWidth,
                        Window::kScreenHeight - Window::kStatusBarHeight);
const QRectF kNavBarFrame(0, 0, Window::kScreenWidth, NavigationBar::kHeight);
const QRectF kWebFrame(0, NavigationBar::kHeight, Window::kScreenWidth,
                       kViewFrame.height() - NavigationBar::kHeight);

}  // namespace

FreeAppListViewController::FreeAppListViewController(QObject* parent)
    : BaseViewController(parent) {}

// Answered by Util::isReachable for the configured list URL.
bool FreeAppListViewController::canConnected() {
    return Util::isReachable(MakerSettings::freeAppListURL());
}

QUrl FreeAppListViewController::listURL() {
    return MakerServerRequest::appendQuery(
        MakerSettings::freeAppListURL(),
        {{QStringLiteral("appid"), MakerSettings::packageIdentifier()}});
}

void FreeAppListViewController::loadView() {
    auto* root = new View(kViewFrame);
    root->setBackgroundColor(Qt::black);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);

    m_navBar = new NavigationBar(kNavBarFrame);
    m_navBar->setBarStyle(BarStyle::Black);
    auto* item = new NavigationItem(localizedString(QStringLiteral("Recommended APP")), m_navBar);
    auto* back = new BarButtonItem(localizedString(QStringLiteral("FreeAppList_Back")),
                                   BarButtonItem::Style::Bordered, item);
    back->setTargetAction(this, [this] { backButtonClick(); });
    item->setLeftBarButtonItem(back);
    m_navBar->setItems({item});
    root->addSubview(m_navBar);

    m_webView = new WebView(kWebFrame);
    m_webView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_webView);

    m_indicatorView = new ActivityIndicatorView(ActivityIndicatorViewStyle::WhiteLarge);
    // Centred in the web area; the four flexible margins keep it centred when the view resizes.
    m_indicatorView->setCenter(kWebFrame.center());
    m_indicatorView->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin |
                                         View::FlexibleTopMargin | View::FlexibleBottomMargin);
    root->addSubview(m_indicatorView);
    setView(root);
}

void FreeAppListViewController::viewDidLoad() {
    // The spinner stays hidden until webViewDidStartLoad, and the page request is issued once here
    // for each loaded view.
    m_indicatorView->stopAnimating();
    m_indicatorView->setHidden(true);
    m_webView->setBackgroundColor(Qt::black);
    m_webView->loadRequest(listURL());
}

WebView* FreeAppListViewController::webView() {
    // view() is called only for its effect of building the view, so the members set in loadView
    // are there to return.
    view();
    return m_webView;
}

ActivityIndicatorView* FreeAppListViewController::indicatorView() {
    view();
    return m_indicatorView;
}

void FreeAppListViewController::viewWillAppear(bool animated) {
    Q_UNUSED(animated);
    // Attached here and detached in viewWillDisappear, so callbacks reach this controller only
    // while it is on screen.
    m_webView->setDelegate(this);
}

void FreeAppListViewController::viewWillDisappear(bool animated) {
    Q_UNUSED(animated);
    // The load is stopped before the delegate is cleared, and the spinner is stopped directly,
    // since no finish callback will reach this controller afterwards.
    m_webView->stopLoading();
    m_webView->setDelegate(nullptr);
    m_indicatorView->stopAnimating();
}

bool FreeAppListViewController::webViewShouldStartLoadWithRequestNavigationType(
    WebView* webView, const QUrl& url, WebViewNavigationType type) {
    const QString prefix = MakerSettings::storeWebPrefix();
    // An empty prefix turns this redirect off; otherwise the match ignores case, a matching link
    // is opened by the application, and the web view stays on its current page.
    if (!prefix.isEmpty() && url.toString().startsWith(prefix, Qt::CaseInsensitive)) {
        Application::sharedApplication().openURL(url);
        return false;
    }
    return true;
}

void FreeAppListViewController::webViewDidStartLoad(WebView* webView) {
    // Unhidden here because viewDidLoad hid it.
    m_indicatorView->setHidden(false);
    m_indicatorView->startAnimating();
}

void FreeAppListViewController::webViewDidFinishLoad(WebView* webView) {
    // Only stopped, not hidden again; failures are handled the same way.
    m_indicatorView->stopAnimating();
}

void FreeAppListViewController::webViewDidFailLoadWithError(WebView* webView,
                                                            const QString& error) {
    m_indicatorView->stopAnimating();
}

void FreeAppListViewController::backButtonClick() {
    // Back dismisses the screen as a modal one and does nothing else.
    dismissModalViewControllerAnimated(true);
}
