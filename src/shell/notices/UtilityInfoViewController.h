// The web page of a maker-server notice: a navigation bar with the notice's title and a Cancel
// button over a web view showing the notice's page. Cancel dismisses the screen; whenever the
// screen has disappeared it tells its delegate.
//
// A required notice opens with Cancel disabled. So that nobody is locked out of the application
// by a page that never ends (or never loads), Cancel is enabled after requiredWayOutDelayMs.
// Main thread only.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "platform/core/DelegatePointer.h"
#include "platform/services/WebView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "shell/notices/UtilityInfoViewControllerDelegate.h"

class UtilityInfoViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr int kDefaultRequiredWayOutDelayMs = 20000;

    explicit UtilityInfoViewController(QObject* parent = nullptr);

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    UtilityInfoViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(UtilityInfoViewControllerDelegate* delegate) { m_delegate.reset(delegate); }

    // Titles the bar, enables Cancel when cancelling is allowed (else after the way-out delay)
    // and loads the page.
    void loadUrlWithTitleShouldCancel(const QUrl& url, const QString& title, bool shouldCancel);
    void cancel();

    platform::NavigationBar* navBar();
    platform::WebView* webView();
    platform::BarButtonItem* cancelButtonItem();

    // How long a required notice keeps Cancel disabled; process-wide (tests shorten it).
    static int requiredWayOutDelayMs();
    static void setRequiredWayOutDelayMs(int milliseconds);

    void viewDidDisappear(bool animated) override;

protected:
    void loadView() override;

private:
    platform::DelegatePointer<UtilityInfoViewControllerDelegate> m_delegate;
    QPointer<platform::NavigationBar> m_navBar;
    QPointer<platform::NavigationItem> m_navigationItem;
    QPointer<platform::BarButtonItem> m_cancelItem;
    QPointer<platform::WebView> m_webView;
    QTimer m_wayOut;
};
