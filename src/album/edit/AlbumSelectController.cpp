/*
 * Runs the album picker. viewDidLoad reads the album list once, turns the lock's check flag on,
 * asks the application's password check to cover the picker and fills the table. Each row shows
 * the album's title, photo count and cover. A tap either answers the delegate with the album or
 * pushes a grid whose delegate is this controller, and the grid's questions are answered from the
 * selected album. Photo models are kept in m_coImages by photo ID and report loaded thumbnails
 * here, which reloads the list and the grid. m_closed, set on Back or on dismissal, stops every
 * later reload.
 */
#include "album/edit/AlbumSelectController.h"

#include "album/edit/AlbumEditSupport.h"
#include "album/edit/AlbumPhotoSelectController.h"
#include "album/store/AlbumFolderDO.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/ShellNames.h"
#include "shell/image/COImage.h"
#include "shell/lock/PasswordCheck.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/RuntimeStatusDO.h"

using namespace platform;

namespace {

// Posted after the password was entered and when the application went inactive: the lock state
// the contents depend on may have changed.
const QString kReloadHomeAlbums = shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS;
const QString kCellIdentifier = QStringLiteral("AlbumSelectCell");

// The shared runtime flag stays on from viewDidLoad until Back or destruction.
void setCheckPasswordAnyway(bool check) {
    PubDataObjectCache::sharedPubDataObjectCache().runtimeStatusDO()->setCheckPasswordAnyway(check);
}

// An album without a photo list counts as empty.
qsizetype photoCount(const AlbumFolderDO& album) {
    return album.photos() ? album.photos()->size() : 0;
}

}  // namespace

AlbumSelectController::AlbumSelectController(QObject* parent) : ViewController(parent) {}

AlbumSelectController::~AlbumSelectController() {
    // Turned off here as well, so a picker closed without Back does not leave the flag on.
    setCheckPasswordAnyway(false);
}

void AlbumSelectController::loadView() {
    ViewController::loadView();
    View* root = view();
    m_tableView = new TableView(root->bounds());
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_tableView->setRowHeight(kRowHeight);
    root->addSubview(m_tableView);
}

void AlbumSelectController::viewDidLoad() {
    // Read only here: albums changed later do not show in this picker.
    m_albums = AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(true);
    m_coImages.clear();
    m_defaultAlbumIcon = albumedit::roundedSquareImage(
        albumedit::styledImage(QStringLiteral("Home/ma_dt_bg")), kIconSide, kIconCornerRadius);

    setTitle(localizedString(QStringLiteral("Albums")));
    auto* back = new BarButtonItem(localizedString(QStringLiteral("BACK_BUTTON")),
                                   BarButtonItem::Style::Bordered, this);
    back->setTargetAction(this, [this] { backButtonClicked(); });
    navigationItem()->setLeftBarButtonItem(back);
    NavigationController* navigation = navigationController();
    if (navigation) {
        navigation->navigationBar()->setBarStyle(BarStyle::Black);
    }

    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    NotificationCenter::defaultCenter().addObserver(
        this, kReloadHomeAlbums, [this](const Notification&) { refreshContents(); });

    setCheckPasswordAnyway(true);
    if (PasswordCheck* lock = PasswordCheck::fromApplication()) {
        // Shown from the navigation controller when there is one, else from the picker itself.
        lock->passwordCheck(navigation ? static_cast<ViewController*>(navigation) : this);
    } else if (albumedit::albumContentsLocked()) {
        log(
            QStringLiteral("Error: no application delegate to ask for the password; the albums "
                           "stay hidden"));
    }
    refreshContents();
}

void AlbumSelectController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Covered by the grid it stays open; dismissed it is closed for good.
    if (!presentingViewController()) {
        m_closed = true;
    }
}

void AlbumSelectController::refreshContents() {
    if (m_closed || !m_tableView) {
        return;
    }
    // Touches are off while the lock is due, and the row count is zero then as well.
    m_tableView->setUserInteractionEnabled(!albumedit::albumContentsLocked());
    m_tableView->reloadData();
    if (m_photoSelect) {
        m_photoSelect->reloadPhotos();
    }
}

void AlbumSelectController::backButtonClicked() {
    // The delegate may destroy the picker in cancelSelecte; this pointer tells whether the object
    // still exists.
    const QPointer<AlbumSelectController> self(this);
    if (AlbumSelectDelegate* delegate = m_delegate.get()) {
        delegate->cancelSelecte();
    }
    if (!self) {
        return;
    }
    // Set before dismissing, so thumbnails that arrive during the dismissal reload nothing.
    m_closed = true;
    dismissModalViewControllerAnimated(true);
    setCheckPasswordAnyway(false);
}

std::shared_ptr<COImage> AlbumSelectController::coImageForPhoto(int pID) const {
    return m_coImages.value(QString::number(pID));
}

std::shared_ptr<COImage> AlbumSelectController::modelFor(
    const std::shared_ptr<AlbumPhotoDO>& photo) {
    // On first use operator[] inserts an empty pointer, which the check below replaces with a new
    // model; the key is the photo ID as decimal text.
    std::shared_ptr<COImage>& model = m_coImages[QString::number(photo->pID())];
    if (!model) {
        model = COImage::create();
        // The picker hears every arrival and passes it on to the grid shown, if any.
        model->setDelegate(this);
        model->setPhoto(photo);
        // Until the load ends, rows show iconImage as it is; the load's end calls
        // COImageDidLoadedIconPhoto.
        model->loadIconImageWithTimer();
    }
    return model;
}

std::shared_ptr<AlbumPhotoDO> AlbumSelectController::coverOf(const AlbumFolderDO& album) {
    const auto photos = album.photos();
    if (!photos || photos->isEmpty()) {
        return nullptr;
    }
    // A cover key under 1 means no chosen cover, and the first photo stands in.
    if (album.iconID() < 1) {
        return photos->first();
    }
    const auto found = m_coversByKey.constFind(album.iconID());
    if (found != m_coversByKey.constEnd()) {
        return *found;
    }
    // A key that names no stored photo is remembered as "no cover".
    auto cover = AlbumDBService::sharedAlbumDBService().getPhotoByID(album.iconID());
    // A null result is stored too, so each missing cover is asked of the database once per picker.
    m_coversByKey.insert(album.iconID(), cover);
    return cover;
}

int AlbumSelectController::tableViewNumberOfRowsInSection(TableView*, int) {
    // Zero rows while the lock is due hides every album.
    return albumedit::albumContentsLocked() ? 0 : int(m_albums.size());
}

std::optional<qreal> AlbumSelectController::tableViewHeightForRowAtIndexPath(TableView*,
                                                                             const IndexPath&) {
    return kRowHeight;
}

TableViewCell* AlbumSelectController::tableViewCellForRowAtIndexPath(TableView* tableView,
                                                                     const IndexPath& indexPath) {
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Subtitle, kCellIdentifier);
    }
    // A row outside the list gets the cell as dequeued, still showing what a reused cell showed.
    if (indexPath.row < 0 || indexPath.row >= m_albums.size()) {
        return cell;
    }
    const AlbumFolderDO& album = *m_albums.at(indexPath.row);
    cell->textLabel()->setText(album.albumTitle());
    cell->detailTextLabel()->setText(
        localizedString(QStringLiteral("%d photos")).arg(photoCount(album)));

    QImage picture;
    // Empty albums show the default icon, and an album whose cover cannot be found shows no
    // picture.
    if (photoCount(album) == 0) {
        picture = m_defaultAlbumIcon;
    } else if (const auto cover = coverOf(album)) {
        picture = albumedit::roundedSquareImage(modelFor(cover)->iconImage(), kIconSide,
                                                kIconCornerRadius);
    }
    cell->imageView()->setImage(picture);

    // The arrow marks rows that open a grid: photo mode and an album with photos, the same test
    // the tap handler uses.
    const bool photoMode = m_delegate && m_delegate->isNeedShowPhoto();
    cell->setAccessoryType(photoMode && photoCount(album) > 0
                               ? TableViewCellAccessoryType::DisclosureIndicator
                               : TableViewCellAccessoryType::None);
    return cell;
}

void AlbumSelectController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                             const IndexPath& indexPath) {
    // An album-mode delegate may close the picker in its answer; the deselect is skipped if the
    // picker is gone.
    const QPointer<AlbumSelectController> self(this);
    if (!albumedit::albumContentsLocked() && indexPath.row >= 0 &&
        indexPath.row < m_albums.size()) {
        // Stored before the grid is pushed, because the grid reads its title and photos through
        // the selected album.
        m_selectedAlbumIndex = indexPath.row;
        const std::shared_ptr<AlbumFolderDO> album = m_albums.at(indexPath.row);
        AlbumSelectDelegate* delegate = m_delegate.get();
        if (delegate && delegate->isNeedShowPhoto()) {
            // In photo mode an empty album, or a picker outside a navigation controller, opens
            // nothing.
            if (photoCount(*album) > 0 && navigationController()) {
                auto* grid = new AlbumPhotoSelectController;
                grid->setADelegate(this);
                // A QPointer: refreshes reach the grid while it exists and stop once it is
                // destroyed.
                m_photoSelect = grid;
                navigationController()->pushViewControllerAnimated(grid, true);
            }
        } else if (delegate) {
            delegate->albumSelectedWithController(album, this);
        }
    }
    if (self && tableView) {
        tableView->deselectRowAtIndexPathAnimated(indexPath, true);
    }
}

void AlbumSelectController::COImageDidLoadedIconPhoto(const std::shared_ptr<COImage>& image) {
    (void)image;
    // Thumbnails that arrive while the lock is due change nothing. Any arrival reloads the whole
    // list and the grid, not only the photo's row.
    if (m_closed || albumedit::albumContentsLocked()) {
        return;
    }
    m_tableView->reloadData();
    if (m_photoSelect) {
        m_photoSelect->reloadPhotos();
    }
}

std::shared_ptr<AlbumFolderDO> AlbumSelectController::selectedAlbum() const {
    // The index starts at 0, so before any tap this is the first album, if there is one.
    if (m_selectedAlbumIndex < 0 || m_selectedAlbumIndex >= m_albums.size()) {
        return nullptr;
    }
    return m_albums.at(m_selectedAlbumIndex);
}

QString AlbumSelectController::albumTitle() {
    const auto album = selectedAlbum();
    return album ? album->albumTitle() : QString();
}

int AlbumSelectController::numberOfPhotos() {
    const auto album = selectedAlbum();
    return album ? int(photoCount(*album)) : 0;
}

QImage AlbumSelectController::imageAtIndex(int index) {
    const auto album = selectedAlbum();
    // No album, the lock due or an index outside the album: a null image, which hides the grid's
    // button.
    if (!album || albumedit::albumContentsLocked() || index < 0 || index >= photoCount(*album)) {
        return {};
    }
    // The first ask makes the photo's model and starts its load, so only photos in rows the grid
    // fills get loaded.
    return modelFor(album->photos()->at(index))->iconImage();
}

void AlbumSelectController::imageSelectedAt(int index) {
    const auto album = selectedAlbum();
    // The same checks as imageAtIndex, so a tap while the lock is due, or past the album's end,
    // does nothing.
    if (!album || albumedit::albumContentsLocked() || index < 0 || index >= photoCount(*album)) {
        return;
    }
    if (AlbumSelectDelegate* delegate = m_delegate.get()) {
        delegate->photoSelected(album->photos()->at(index));
    }
}
