// The settings screen, opened from the home screen inside its own navigation controller: the
// size of stored photos, the default look and order of new albums, the password lock and the
// application's version. A value row opens a single-choice list; the lock switch and the
// "Change Password" row open the lock screen; every change is written at once (no Save).
//
// The lock is switched on only once the new password is stored: when the store fails the switch
// goes back off, the lock stays off and the user is told, so nobody is locked out by a password
// that was never kept. Main thread only.
#pragma once

#include <QPointer>

#include <array>
#include <optional>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "shell/lock/SecurityViewControllerDelegate.h"
#include "shell/settings/PubSettingItemSelectControllerDatasource.h"
#include "shell/settings/PubSettingItemSelectControllerDelegate.h"

class PubSettingController : public platform::ViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public PubSettingItemSelectControllerDatasource,
                             public PubSettingItemSelectControllerDelegate,
                             public SecurityViewControllerDelegate {
    Q_OBJECT
public:
    // The photo sizes offered, largest first.
    static constexpr std::array<int, 4> kPhotoSizes = {1200, 1000, 800, 500};
    enum Section { PhotoSection = 0, AlbumSection = 1, PrivacySection = 2, InfoSection = 3 };

    explicit PubSettingController(QObject* parent = nullptr);

    void backButtonClicked();
    void passCellSwitchClicked();

    platform::TableView* tableview();
    platform::TableViewCell* passCell();
    platform::ImageView* passCellIconImageView();
    platform::Label* passCellTitleLabel();
    platform::Switch* passCellSwitch();
    // The row whose choice list is open (or was opened last).
    std::optional<platform::IndexPath> currentSelectIndex() const { return m_currentSelectIndex; }

    // The main table.
    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    QString tableViewTitleForHeaderInSection(platform::TableView* tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;

    // The choice lists.
    int numberOfItems() override;
    QString titleForItemAt(int row) override;
    QString titleForController() override;
    std::optional<QString> currentSelectTitle() override;
    void itemSelectedAtWithController(int row, PubSettingItemSelectController* list) override;

    // The lock screen.
    bool currentPassMatches(const QString& text) override;
    bool currentHasPass() override;
    void doEnteredPassWithController(const QString& password,
                                     SecurityViewController* controller) override;
    void doCancelWithController(SecurityPassStatus passIntent,
                                SecurityViewController* controller) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    enum class ChoiceList { None, PhotoSize, AlbumViewStyle, AlbumSortType };

    ChoiceList openList() const;
    void buildPassCell();
    void openLockScreen(SecurityPassStatus mode);
    // Switches the lock on with `password`; false (the lock stays off) when it is not stored.
    bool switchLockOn(const QString& password);
    void showStoreFailure();

    QPointer<platform::TableView> m_tableview;
    QPointer<platform::TableViewCell> m_passCell;
    QPointer<platform::ImageView> m_passCellIconImageView;
    QPointer<platform::Label> m_passCellTitleLabel;
    QPointer<platform::Switch> m_passCellSwitch;
    std::optional<platform::IndexPath> m_currentSelectIndex;
};
