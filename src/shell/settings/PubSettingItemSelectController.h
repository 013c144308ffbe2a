// A single-choice list of the settings screen: one plain row per item, a check mark on the
// current one. A tap moves the check mark and tells the delegate at once; the list stays open
// until the user goes back. Main thread only.
#pragma once

#include <QPointer>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "shell/settings/PubSettingItemSelectControllerDatasource.h"
#include "shell/settings/PubSettingItemSelectControllerDelegate.h"

class PubSettingItemSelectController : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit PubSettingItemSelectController(QObject* parent = nullptr);

    // Not retained: the opener outlives the list it pushes.
    PubSettingItemSelectControllerDatasource* selectDatasource() const {
        return m_selectDatasource.get();
    }
    void setSelectDatasource(PubSettingItemSelectControllerDatasource* datasource) {
        m_selectDatasource.reset(datasource);
    }
    PubSettingItemSelectControllerDelegate* selectDelegate() const {
        return m_selectDelegate.get();
    }
    void setSelectDelegate(PubSettingItemSelectControllerDelegate* delegate) {
        m_selectDelegate.reset(delegate);
    }
    // The row with the check mark, -1 for none.
    int currentSelectIndex() const { return m_currentSelectIndex; }
    platform::TableView* tableView();

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    platform::DelegatePointer<PubSettingItemSelectControllerDatasource> m_selectDatasource;
    platform::DelegatePointer<PubSettingItemSelectControllerDelegate> m_selectDelegate;
    int m_currentSelectIndex = -1;
    QPointer<platform::TableView> m_tableView;
};
