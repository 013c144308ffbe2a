// AlbumFolderSortController: the album list editor. Every album is a row of a table that is
// always in editing mode: a delete control, a reorder handle and an Edit button that opens the
// album form; Add opens the form for a new album (up to 24 albums); Done closes the editor.
//
// The editor works on its delegate's own album list (the home screen's), reordering, removing and
// appending in place, and writes every change at once through the album service. After a move
// every album is renumbered 0..n-1 in one transaction; a failed write is rolled back and the list
// shown again as stored. The editor shows its delegate's list anew whenever the home albums are
// re-read, and a delete acts on the album its row showed when the user asked, so a change always
// reaches the album the user saw. Main thread only.
#pragma once

#include <QPointer>

#include <memory>
#include <optional>

#include "album/edit/AlbumFolderEditInfoDelegate.h"
#include "album/edit/AlbumFolderSortDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class AlbumFolderSortController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate,
                                  public platform::ActionSheetDelegate,
                                  public AlbumFolderEditInfoDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxAlbumNumber = 24;
    static constexpr qreal kRowHeight = 60;

    explicit AlbumFolderSortController(QObject* parent = nullptr);

    // A QObject delegate is forgotten when it is destroyed.
    AlbumFolderSortDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumFolderSortDelegate* delegate) { m_delegate.reset(delegate); }

    platform::TableView* tableView() const { return m_tableView; }
    platform::Button* doneButton() const { return m_doneButton; }
    platform::Button* addButton() const { return m_addButton; }
    platform::Label* topbarTitleLabel() const { return m_topbarTitleLabel; }
    std::optional<platform::IndexPath> deleteIndexPath() const { return m_deleteIndexPath; }
    int maxAlbumNumber() const { return m_maxAlbumNumber; }

    // The album form's questions: the form is pushed; new or edited as the editor last asked.
    std::optional<bool> isPush() const override { return true; }
    std::optional<bool> isNewFolder() const override { return m_isNewFolder; }
    std::shared_ptr<AlbumFolderDO> albumForEdit() const override {
        return m_editingAlbumFolder.lock();
    }
    // A new album joins the list; an edited one replaces the element with its key.
    void finishAddOrEditAlbum(const std::shared_ptr<AlbumFolderDO>& album) override;

    // The list's index of the album with that key, or -1; the album itself, or nullptr.
    int albumIndexOfID(int albumID) const;
    std::shared_ptr<AlbumFolderDO> albumOfID(int albumID) const;

    // Actions.
    void editButtonClicked(platform::Button* sender);
    void addButtonClicked();
    void doneButtonClicked();
    void showDeleteConfirmSheet();
    void actionSheetClickedButtonAtIndex(platform::ActionSheet* actionSheet,
                                         int buttonIndex) override;

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    bool hasCommitEditingStyleForRowAtIndexPath() const override { return true; }
    void tableViewCommitEditingStyleForRowAtIndexPath(
        platform::TableView* tableView, platform::TableViewCellEditingStyle style,
        const platform::IndexPath& indexPath) override;
    bool hasMoveRowAtIndexPathToIndexPath() const override { return true; }
    void tableViewMoveRowAtIndexPathToIndexPath(platform::TableView* tableView,
                                                const platform::IndexPath& from,
                                                const platform::IndexPath& to) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<AlbumDBService::AlbumList> albumList() const;
    void openForm();
    // After a write that failed: the rows show the albums as stored.
    void reloadAsStored();

    platform::DelegatePointer<AlbumFolderSortDelegate> m_delegate;
    std::optional<platform::IndexPath> m_deleteIndexPath;
    // The album whose deletion the sheet asks about, by key.
    std::optional<int> m_deleteAlbumID;
    bool m_isNewFolder = false;
    std::weak_ptr<AlbumFolderDO> m_editingAlbumFolder;
    int m_maxAlbumNumber = kMaxAlbumNumber;

    QPointer<platform::TableView> m_tableView;
    QPointer<platform::ImageView> m_topbarBGImageView;
    QPointer<platform::ImageView> m_bgImageView;
    QPointer<platform::Button> m_doneButton;
    QPointer<platform::Button> m_addButton;
    QPointer<platform::Label> m_topbarTitleLabel;
};
