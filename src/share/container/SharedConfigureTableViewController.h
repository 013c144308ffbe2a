// SharedConfigureTableViewController: a sharer's page in the share dialog: Login or Logout, and,
// for a signed-in sharer that can follow, the follow switch; the signed-in user's name heads the
// table. The page is the sharer's delegate while it lives. Main thread only.
#pragma once

#include <QPointer>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "share/services/PstSharerDelegate.h"

class SharedConfigureTableViewController : public platform::ViewController,
                                           public platform::TableViewDataSource,
                                           public platform::TableViewDelegate,
                                           public PstSharerDelegate {
    Q_OBJECT
public:
    explicit SharedConfigureTableViewController(QObject* parent = nullptr);
    // Undoes the sharer's delegate link if this page still holds it.
    ~SharedConfigureTableViewController() override;

    PstSharer* sharer() const { return m_sharer; }
    void setSharer(PstSharer* sharer);
    // Builds the view first if needed, so the table exists on return.
    platform::TableView* tableView();
    platform::Label* userNameLabel() const { return m_userNameLabel; }
    void showUserName();
    void switchValueChange(platform::Switch* toggle);
    void goBack();

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    // An explicit 0 for every section, rather than an empty optional.
    std::optional<qreal> tableViewHeightForHeaderInSection(platform::TableView* tableView,
                                                           int section) override {
        return 0;
    }
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;

    // Only FinishedAuthorizing and DidLogout are answered.
    bool answersSharerEvent(PstSharerEvent event) const override;
    void sharerFinishedAuthorizing(PstSharer* sharer) override;
    void sharerDidLogout(PstSharer* sharer) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // A QPointer, so the page sees null once the sharer is destroyed; every use checks for that.
    QPointer<PstSharer> m_sharer;
    QPointer<platform::TableView> m_tableView;
    QPointer<platform::ImageView> m_bgImageView;
    // Parented to the controller and shown only inside the header that showUserName builds.
    QPointer<platform::Label> m_userNameLabel;
};
