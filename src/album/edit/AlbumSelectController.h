// AlbumSelectController: the one screen through which the user chooses a private album, or one
// photo in an album. It lists every album with its cover and photo count; in album mode a tapped
// album is the answer, in photo mode the album opens as a grid (AlbumPhotoSelectController) and a
// tapped photo is the answer. The opener presents it inside a navigation controller and closes
// it after the answer; Back closes it and tells the opener.
//
// The album list is read once, when the view loads. Thumbnails load in the background, one photo
// model per photo for the whole life of the picker, shared by the list and the grids.
//
// The picker is behind the album lock: when it is due, the lock screen covers the picker, and
// until the password is entered neither the list nor a grid shows album contents or takes a tap.
// Once the picker is closed, thumbnails that arrive change nothing. Main thread only.
#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>

#include <memory>

#include "album/edit/AlbumPhotoSelectController.h"
#include "album/edit/AlbumPhotoSelectDelegate.h"
#include "album/edit/AlbumSelectDelegate.h"
#include "album/store/AlbumDBService.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/image/COImageDelegate.h"

class COImage;

class AlbumSelectController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public COImageDelegate,
                              public AlbumPhotoSelectDelegate {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 53;
    static constexpr qreal kIconSide = 41;
    static constexpr qreal kIconCornerRadius = 5;

    explicit AlbumSelectController(QObject* parent = nullptr);
    // The album lock's check flag goes back off with the picker.
    ~AlbumSelectController() override;

    // Not retained; a QObject delegate is forgotten when it is destroyed.
    AlbumSelectDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumSelectDelegate* delegate) { m_delegate.reset(delegate); }

    const AlbumDBService::AlbumList& albums() const { return m_albums; }
    int selectedAlbumIndex() const { return m_selectedAlbumIndex; }
    // The grid while it is shown, else nullptr.
    AlbumPhotoSelectController* photoSelect() const { return m_photoSelect; }
    platform::TableView* tableView() const { return m_tableView; }
    // The photo model of a photo, or nullptr before anything asked for its thumbnail.
    std::shared_ptr<COImage> coImageForPhoto(int pID) const;

    // Back: tells the delegate, closes the picker.
    void backButtonClicked();

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;

    void COImageDidLoadedIconPhoto(const std::shared_ptr<COImage>& image) override;

    QString albumTitle() override;
    int numberOfPhotos() override;
    QImage imageAtIndex(int index) override;
    void imageSelectedAt(int index) override;

    void viewDidDisappear(bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // The model of the photo, made (and its thumbnail load started) on first need.
    std::shared_ptr<COImage> modelFor(const std::shared_ptr<AlbumPhotoDO>& photo);
    // The album's cover: its first photo, or the photo its cover key names (looked up once).
    std::shared_ptr<AlbumPhotoDO> coverOf(const AlbumFolderDO& album);
    std::shared_ptr<AlbumFolderDO> selectedAlbum() const;
    // The lock state may have changed: show or hide the contents.
    void refreshContents();

    platform::DelegatePointer<AlbumSelectDelegate> m_delegate;
    AlbumDBService::AlbumList m_albums;
    QHash<QString, std::shared_ptr<COImage>> m_coImages;
    QHash<int, std::shared_ptr<AlbumPhotoDO>> m_coversByKey;
    int m_selectedAlbumIndex = 0;
    QPointer<AlbumPhotoSelectController> m_photoSelect;
    QImage m_defaultAlbumIcon;
    QPointer<platform::TableView> m_tableView;
    bool m_closed = false;
};
