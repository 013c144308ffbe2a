// AlbumPhotoSelectController: the album picker's photo grid, the photos of the chosen album as
// square thumbnails four to a row of 79 points, titled with the album's title. Everything it
// shows comes from its delegate, the album picker, which also answers the tapped photo. While the
// album lock is due the grid shows nothing and takes no taps. Main thread only.
#pragma once

#include <QPointer>

#include "album/edit/AlbumPhotoSelectDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class AlbumPhotoSelectController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 79;
    static constexpr qreal kThumbnailSide = 75;

    explicit AlbumPhotoSelectController(QObject* parent = nullptr);

    // The album picker (kept while the grid lives; a QObject delegate is forgotten when it goes).
    AlbumPhotoSelectDelegate* aDelegate() const { return m_delegate.get(); }
    void setADelegate(AlbumPhotoSelectDelegate* delegate) { m_delegate.reset(delegate); }

    platform::TableView* tableView() const { return m_tableView; }
    // The grid left the screen for good (popped, or its picker closed).
    bool isClosed() const { return m_closed; }
    // Refills the rows (a thumbnail arrived, or the lock state changed); nothing once closed.
    void reloadPhotos();

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;

    void viewDidDisappear(bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    platform::DelegatePointer<AlbumPhotoSelectDelegate> m_delegate;
    QPointer<platform::TableView> m_tableView;
    bool m_closed = false;
};
