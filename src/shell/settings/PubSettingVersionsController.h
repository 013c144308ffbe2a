// The version screen of the settings: the application's name under its icon, one row with the
// package version, and a link to the maker's web site. Main thread only.
#pragma once

#include <QPointer>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class PubSettingVersionsController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit PubSettingVersionsController(QObject* parent = nullptr);

    platform::TableView* tableView();
    platform::View* tableHeaderView();
    platform::View* tableFooterView();
    platform::Label* appNameLabel();
    platform::Button* httpButton();

    // Opens the maker's web site in the system browser.
    void httpButtonClick();

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<platform::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QPointer<platform::TableView> m_tableView;
    QPointer<platform::View> m_tableHeaderView;
    QPointer<platform::View> m_tableFooterView;
    QPointer<platform::Label> m_appNameLabel;
    QPointer<platform::Button> m_httpButton;
};
