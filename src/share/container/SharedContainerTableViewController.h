// SharedContainerTableViewController: the share dialog. It shows the picture with its editable
// text, a follow switch (append the maker's account to posts of followable sharers) and every
// sharer with a switch when signed in; a sharer's row opens its configure page. Share hands the
// picture and text to SharersContainerService and closes the dialog; a Share that is refused (a
// job runs) keeps the dialog and its text, and a Share with no sharer picked says so. Other rooms
// open it through ShareDialogOpener. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include "share/container/SharedItemPreviewCell.h"
#include "shell/base/PictureShareScreen.h"

class SharedContainerTableViewController : public PictureShareScreen,
                                           public platform::TableViewDataSource,
                                           public platform::TableViewDelegate {
    Q_OBJECT
public:
    Q_INVOKABLE explicit SharedContainerTableViewController(QObject* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image) override { m_image = image; }
    SharedItemPreviewCell* previewCell() const { return m_previewCell; }
    platform::Switch* followingSwitch() const { return m_followingSwitch; }
    platform::TableView* tableView();
    // 140 less what follow adds to a post (a blank, "@" and the longest account name).
    static unsigned textLimit(const QList<class PstSharer*>& sharers);

    void close();
    void sharerCommit();

    int numberOfSectionsInTableView(platform::TableView* tableView) override { return 2; }
    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForFooterInSection(platform::TableView* tableView,
                                                           int section) override;
    platform::View* tableViewViewForFooterInSection(platform::TableView* tableView,
                                                    int section) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;
    void tableViewDidDeselectRowAtIndexPath(platform::TableView* tableView,
                                            const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<SharedItemPreviewCell> m_previewCell;
    QPointer<platform::Label> m_followingLabel;
    QPointer<platform::Switch> m_followingSwitch;
    QPointer<platform::View> m_footView;
    QImage m_image;
    bool m_bFirst = true;
    QPointer<platform::TableView> m_tableview;
    QPointer<platform::ImageView> m_bgImageView;
};
