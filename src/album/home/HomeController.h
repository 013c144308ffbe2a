// The home screen, the application's root: every album as a framed tile, six to a page, and the
// row of buttons that lead to the other screens (quick edit, photos wall, settings, device link,
// album list editing, recommending the application). It serves the tile view as its data source
// (what the tiles show, and the album list the album list editor changes in place, are
// HomeAlbumTiles') and each tile as its delegate. Albums open behind the password lock.
//
// Screens that are not part of the application yet are looked up by class name; while none is
// registered the button only logs "Not available yet: <name>". Main thread only.
#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "album/browser/AlbumImageBrowserDelegate.h"
#include "album/edit/AlbumFolderEditInfoDelegate.h"
#include "album/edit/AlbumFolderSortDelegate.h"
#include "album/edit/PubEntranceViewControllerDelegate.h"
#include "album/home/AlbumHomeGridStyleView.h"
#include "album/home/AlbumItemViewDataSource.h"
#include "album/home/AlbumItemViewDelegate.h"
#include "album/home/HomeAlbumTiles.h"
#include "album/store/AlbumDBService.h"
#include "jigsaw/screen/QmvMultiImagePickerDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "shell/image/COImageDelegate.h"

class AlbumFolderDO;
class AlbumItemButton;
class COImage;
class QmvMultiImagePicker;
namespace platform {
class ImageView;
class Label;
class View;
}  // namespace platform

class HomeController : public platform::ViewController,
                       public AlbumItemViewDataSource,
                       public AlbumItemViewDelegate,
                       public COImageDelegate,
                       public platform::AlertViewDelegate,
                       public AlbumFolderSortDelegate,
                       public AlbumFolderEditInfoDelegate,
                       public PubEntranceViewControllerDelegate,
                       public AlbumImageBrowserDelegate,
                       public QmvMultiImagePickerDelegate {
    Q_OBJECT
public:
    using AlbumList = AlbumDBService::AlbumList;

    static constexpr int kMaxAlbumNumber = HomeAlbumTiles::kMaxAlbumNumber;

    // Reads every album with its photos.
    explicit HomeController(QObject* parent = nullptr);

    // Starts reading the art the screen shows first on other threads (PublicStyleManager), so
    // building it later finds the pictures ready; a launch calls it before anything else.
    static void prefetchArt();
    ~HomeController() override;

    // The tile view's data source and the tiles' delegate: item 0 promotes the photo-sharing
    // application, items 1..n are the albums, n + 1 adds an album while n is below the limit.
    int numberOfItems() override;
    void itemAtIndex(AlbumItemButton* tile, int index) override;
    void itemSelected(int index) override;

    // For the screens opened from here.
    // The very list shown: the album list editor reorders, removes and adds in place.
    std::shared_ptr<AlbumList> albumFolders() const override { return m_tiles.albums(); }
    std::optional<bool> isNewFolder() const override { return true; }
    std::optional<bool> isPush() const override { return false; }
    void finishAddOrEditAlbum(const std::shared_ptr<AlbumFolderDO>& album) override;
    // The album last opened, or nullptr when the index is past the list.
    std::shared_ptr<AlbumFolderDO> albumForBrowse() const override;
    void entranceViewControllerDidCancel(platform::ViewController* controller) override;
    void entranceViewControllerDidFinishPickingImage(
        platform::ViewController* controller, const std::shared_ptr<COImage>& image) override;

    void COImageDidLoadedIconPhoto(const std::shared_ptr<COImage>& image) override;
    void alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;

    // Re-reads the albums from the database and refills the tiles.
    void reloadAlbums();

    // Button and tile actions.
    void factoryButtonClicked();
    void openJigSaw();
    void showJigSaw();
    // The collage's photo picker while it runs (kept until the next one).
    QmvMultiImagePicker* picker() const;
    // Confirmed photos open the collage screen.
    void multiImagePickerDidFinishLoadImages(QmvMultiImagePicker* picker,
                                             const QList<QImage>& images) override;
    void settingButtonClicked();
    void d2dButtonClicked();
    void editButtonClicked();
    void addButtonClicked();
    void shareButtonClicked();
    void showAlbumBrowser();
    void showDirudude();
    void gotoPubEntranceViewController();
    // Records the photo as the one being edited and opens the editor with it.
    void gotoFactoryWithImag(const std::shared_ptr<COImage>& image);

    int selectedAlbumIndex() const { return m_selectedAlbumIndex; }
    int maxAlbumNumber() const { return m_tiles.maxAlbumNumber(); }
    AlbumHomeGridStyleView* albumItemView() const { return m_albumItemView; }
    // The photo model behind an album's tile, or nullptr before the tile was filled.
    std::shared_ptr<COImage> coImageForAlbum(const AlbumFolderDO& album) const {
        return m_tiles.coImageForAlbum(album);
    }

    platform::Button* quickEditButton() const { return m_quickEditButton; }
    platform::Button* jigButton() const { return m_jigButton; }
    platform::Button* settingButton() const { return m_settingButton; }
    platform::Button* d2dButton() const { return m_d2dButton; }
    platform::Button* editAlbumButton() const { return m_editAlbumButton; }
    platform::Button* shareButton() const { return m_shareButton; }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void loadUI();
    void continueQuickEdit(const std::shared_ptr<AlbumPhotoDO>& tempPhoto);
    void presentInNavigation(platform::ViewController* screen, bool barHidden,
                             ModalTransitionStyle style);

    HomeAlbumTiles m_tiles;
    QPointer<AlbumHomeGridStyleView> m_albumItemView;
    int m_selectedAlbumIndex = 0;
    // The quick-edit photo stays alive while it is the one being edited.
    std::shared_ptr<COImage> m_editingImage;
    bool m_coverRefillQueued = false;

    QPointer<platform::View> m_albumParentView;
    QPointer<platform::ImageView> m_bgImageView;
    QPointer<platform::ImageView> m_bgLineImageView;
    QPointer<platform::ImageView> m_bgLineImageView2;
    QPointer<platform::Button> m_quickEditButton;
    QPointer<platform::Button> m_jigButton;
    QPointer<platform::Button> m_settingButton;
    QPointer<platform::Button> m_d2dButton;
    QPointer<platform::Button> m_editAlbumButton;
    QPointer<platform::Button> m_shareButton;
    QPointer<platform::Label> m_quickEditLabel;
    QPointer<platform::Label> m_jigLabel;
    QPointer<platform::ImageView> m_newImageView;
    QPointer<QmvMultiImagePicker> m_picker;
};
