/*
 * Shows a web page under a navigation bar with a Cancel button, presented modally by the notice
 * services. loadView builds the bar, the button and the web view, and each accessor calls view()
 * first so they exist before use. When the page may not be cancelled at once, a single-shot timer
 * enables Cancel after a delay shared by every instance. The page's disappearance stops the timer
 * and the load and reports to the delegate.
 */
#include "shell/notices/UtilityInfoViewController.h"

#include <atomic>

#include "platform/core/Bundle.h"
#include "platform/services/WebView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

const QRectF kViewFrame(0, 0, Window::kScreenWidth,
                        Window::kScreenHeight - Window::kStatusBarHeight);
const QRectF kNavBarFrame(0, 0, Window::kScreenWidth, NavigationBar::kHeight);

// One value for all instances; it is atomic and is read each time a page that may not be cancelled
// is loaded.
std::atomic<int> g_requiredWayOutDelayMs{UtilityInfoViewController::kDefaultRequiredWayOutDelayMs};

}  // namespace

UtilityInfoViewController::UtilityInfoViewController(QObject* parent) : ViewController(parent) {
    m_wayOut.setSingleShot(true);
    // The check keeps the timeout harmless when no cancel item exists.
    connect(&m_wayOut, &QTimer::timeout, this, [this] {
        if (m_cancelItem) {
            m_cancelItem->setEnabled(true);
        }
    });
}

int UtilityInfoViewController::requiredWayOutDelayMs() {
    return g_requiredWayOutDelayMs;
}

void UtilityInfoViewController::setRequiredWayOutDelayMs(int milliseconds) {
    // Negative values clamp to 0. Example: -500 stores 0, so Cancel is enabled as soon as the
    // event loop runs the timer.
    g_requiredWayOutDelayMs = std::max(0, milliseconds);
}

void UtilityInfoViewController::loadView() {
    auto* root = new View(kViewFrame);
    root->setBackgroundColor(Qt::white);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);

    m_navBar = new NavigationBar(kNavBarFrame);
    m_navBar->setAutoresizingMask(View::FlexibleWidth);
    m_navigationItem = new NavigationItem(QString(), m_navBar);
    m_cancelItem = new BarButtonItem(localizedString(QStringLiteral("Cancel")),
                                     BarButtonItem::Style::Bordered, m_navigationItem);
    m_cancelItem->setTargetAction(this, [this] { cancel(); });
    m_navigationItem->setLeftBarButtonItem(m_cancelItem);
    m_navBar->setItems({m_navigationItem});
    root->addSubview(m_navBar);

    m_webView = new WebView(QRectF(0, NavigationBar::kHeight, kViewFrame.width(),
                                   kViewFrame.height() - NavigationBar::kHeight));
    m_webView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_webView);
    setView(root);
}

NavigationBar* UtilityInfoViewController::navBar() {
    // Makes sure loadView has run before the member is read.
    view();
    return m_navBar;
}

WebView* UtilityInfoViewController::webView() {
    view();
    return m_webView;
}

BarButtonItem* UtilityInfoViewController::cancelButtonItem() {
    view();
    return m_cancelItem;
}

void UtilityInfoViewController::loadUrlWithTitleShouldCancel(const QUrl& url, const QString& title,
                                                             bool shouldCancel) {
    view();
    m_navigationItem->setTitle(title);
    m_cancelItem->setTitle(localizedString(QStringLiteral("Cancel")));
    m_cancelItem->setEnabled(shouldCancel);
    // Any earlier countdown stops first, so a second load restarts it instead of enabling Cancel
    // early.
    m_wayOut.stop();
    if (!shouldCancel) {
        // A page that may not be cancelled still gets its Cancel button once this delay passes.
        m_wayOut.start(requiredWayOutDelayMs());
    }
    m_webView->loadRequest(url);
}

void UtilityInfoViewController::cancel() {
    // Stopped so the timeout cannot change the button while the page goes away.
    m_wayOut.stop();
    dismissModalViewControllerAnimated(true);
}

void UtilityInfoViewController::viewDidDisappear(bool animated) {
    Q_UNUSED(animated);
    m_wayOut.stop();
    if (m_webView) {
        m_webView->stopLoading();
    }
    // Every disappearance is reported, whether it came through Cancel or another dismissal.
    if (UtilityInfoViewControllerDelegate* d = m_delegate.get()) {
        d->didClickCancel(this);
    }
}
