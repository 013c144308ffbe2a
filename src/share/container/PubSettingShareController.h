// PubSettingShareController: the share settings table: Twitter and Facebook with their sign-in
// state, a tap signs in or (after asking) signs out. It checks both states every second so that
// sign-ins made elsewhere show; the check reads the secret store's cache, not the bus. The
// sharers are made by class name. Main thread only.
#pragma once

#include <QPointer>
#include <QTimer>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class PstSharer;

class PubSettingShareController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kCheckIntervalMs = 1000;

    Q_INVOKABLE explicit PubSettingShareController(QObject* parent = nullptr);

    bool twitterAuthorized() const { return m_twitterAuthorized; }
    bool facebookAuthorized() const { return m_facebookAuthorized; }
    const QTimer& authorizedTimer() const { return m_authorizedTimer; }
    platform::TableView* tableView();

    void isAutorized();
    void checkAuthorized();

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override {
        return 2;
    }
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

private:
    bool m_twitterAuthorized = false;
    bool m_facebookAuthorized = false;
    bool m_preTwitterAuthorized = false;
    bool m_preFacebookAuthorized = false;
    QTimer m_authorizedTimer;
    QPointer<platform::TableView> m_tableView;
};
