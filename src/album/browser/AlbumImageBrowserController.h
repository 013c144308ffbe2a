// AlbumImageBrowserController: the photos of one album in a grid of three a row or a list of one
// a row, in one of four sort orders or only those matching a keyword. A tapped photo opens a menu
// row under its row (edit, info, clone, delete, export, preview, share); multi-select moves or
// deletes several photos at once; the top bar imports a photo and the bottom bar opens the album
// form, the layout and sort panels and the search field.
//
// The home screen opens it inside a navigation controller of its own and answers which album
// (AlbumImageBrowserDelegate); the browser asks again at every use. Changes go through the album
// service; after one the browser posts "NOTIFICATION_RELOAD_HOME_ALBUMS", and it reloads on
// "NOTIFICATION_RELOAD_PHOTOS". Every load of the list has the album's one order
// (AlbumDBService::photoOrderClause); an imported or cloned photo is shown at the end until the
// next load. The multi-select choice is kept by photo identifier, so a reload while choosing never
// makes delete or move act on other photos; questions asked about one photo act on that photo
// whatever reloads meanwhile. Main thread only.
#pragma once

#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

#include "album/browser/AlbumImageBrowserDelegate.h"
#include "album/browser/AlbumImagePreviewControllerDataSource.h"
#include "album/browser/AlbumPhotoList.h"
#include "album/browser/AlbumView.h"
#include "album/browser/AlbumViewDelegate.h"
#include "album/browser/BorderButtonView.h"
#include "album/edit/AlbumFolderEditInfoDelegate.h"
#include "album/edit/AlbumImageEditInfoDelegate.h"
#include "album/edit/AlbumSelectDelegate.h"
#include "album/edit/PubEntranceViewControllerDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "share/container/PubExportViewControllerDatasource.h"
#include "share/container/PubExportViewControllerDelegate.h"
#include "shell/image/COImageDelegate.h"

class AlbumBrowserBars;
class AlbumBrowserPanels;

class AlbumImageBrowserController : public platform::ViewController,
                                    public AlbumViewDelegate,
                                    public COImageDelegate,
                                    public AlbumImagePreviewControllerDataSource,
                                    public PubExportViewControllerDatasource,
                                    public PubExportViewControllerDelegate,
                                    public AlbumImageEditInfoDelegate,
                                    public AlbumFolderEditInfoDelegate,
                                    public AlbumSelectDelegate,
                                    public PubEntranceViewControllerDelegate,
                                    public platform::AlertViewDelegate,
                                    public platform::TextFieldDelegate,
                                    public BorderButtonViewDelegate {
    Q_OBJECT
public:
    enum ViewStyle { kGridStyle = 0, kListStyle = 1, kEditingStyle = 999 };
    enum MenuAction { kEdit, kInfo, kClone, kDelete, kExport, kPreview, kShare };
    enum AlertTag { kDeleteAlertTag = 0, kCloneAlertTag = 1 };

    explicit AlbumImageBrowserController(QObject* parent = nullptr);
    ~AlbumImageBrowserController() override;

    // Not retained.
    AlbumImageBrowserDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumImageBrowserDelegate* delegate) { m_delegate.reset(delegate); }
    std::shared_ptr<AlbumFolderDO> browsedAlbum() const;

    std::shared_ptr<ImageList> photoArray() const { return m_photos.photos(); }
    int fAlbumViewStyle() const { return m_fAlbumViewStyle; }
    int fAlbumSortType() const { return m_fAlbumSortType; }
    bool isEditing() const { return m_isEditing; }
    bool isSearchResult() const { return m_isSearchResult; }
    int selectedPhotoIndex() const { return m_selectedPhotoIndex; }
    // Identifiers of the photos chosen in multi-select.
    QSet<qint32> editPhotoList() const { return *m_photos.chosenIds(); }
    AlbumView* photoContainerView() const { return m_photoContainerView; }
    AlbumBrowserBars* bars() const { return m_bars.get(); }

    // Screen steps.
    void loadAlbumInfo();
    void loadImage();
    void setupAlbumViewWithStyle(int style);
    void reloadAlbumTableviewData();
    void closePhotoMenu();
    void setButtonTitle(int count);
    void beginSearch();
    void closeSearch();

    // Control actions.
    void backButtonClicked();
    void importButtonClicked();
    void editListButtonClicked();
    void optionButtonClicked();
    void styleSwitchButtonClicked();
    void styleSwitchViewHidden();
    void sortSwitchButtonClicked();
    void sortSwitchViewHidden();
    void searchButtonClicked();
    void gridStyleButtonClicked();
    void listStyleButtonClicked();
    void sortButtonClicked(int sortType);
    void hiddenButtonInBottomBarClicked();
    void deleteButtonClicked();
    void moveButtonClicked();
    void cancelButtonClicked();
    void searchBarSearchButtonClicked();
    void searchBarCancelButtonClicked();

    // AlbumViewDelegate
    int numberOfImages() override;
    std::shared_ptr<COImage> previewImageAtIndex(int index) override;
    void imageClicked(int index) override;
    void menuButtonClicked(int index) override;
    void menuCancelled() override { closePhotoMenu(); }
    // COImageDelegate
    void COImageDidLoadedIconPhoto(const std::shared_ptr<COImage>& image) override;
    // AlbumImagePreviewControllerDataSource
    std::shared_ptr<ImageList> getImageArrayInAlbumImagePreviewController(
        AlbumImagePreviewController* controller) override;
    int getCurSelectedImageInPreviewController(AlbumImagePreviewController* controller) override;
    // PubExportViewControllerDatasource
    bool isExportToDocumnet() override { return false; }
    QImage imageForExport() override;
    QString photoPathForExport() override;
    // AlbumImageEditInfoDelegate
    std::shared_ptr<AlbumFolderDO> albumOfPhoto() override { return browsedAlbum(); }
    std::shared_ptr<COImage> imageForEdit() override;
    // AlbumFolderEditInfoDelegate
    std::shared_ptr<AlbumFolderDO> albumForEdit() const override { return browsedAlbum(); }
    std::optional<bool> isNewFolder() const override { return false; }
    std::optional<bool> isPush() const override { return false; }
    void finishAddOrEditAlbum(const std::shared_ptr<AlbumFolderDO>& album) override;
    // AlbumSelectDelegate
    bool isNeedShowPhoto() override { return false; }
    void albumSelectedWithController(const std::shared_ptr<AlbumFolderDO>& album,
                                     AlbumSelectController* controller) override;
    // PubEntranceViewControllerDelegate
    void entranceViewControllerDidFinishPickingImage(
        platform::ViewController* controller, const std::shared_ptr<COImage>& image) override;
    void entranceViewControllerDidCancel(platform::ViewController* controller) override;
    // AlertViewDelegate
    void alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;
    // The search field
    bool textFieldShouldReturn(platform::TextField* textField) override;
    // BorderButtonViewDelegate: the view's tag is the photo; 0 opens the viewer, 1 the info form.
    void buttonClickButtonIndex(int viewTag, int buttonIndex) override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<COImage> photoAt(int index) const;
    // The photo layout shown when called (it changes with the layout style).
    std::function<platform::View*()> layoutGetter() const;
    void reloadLayout();
    // Loads the list anew (a search or its end) and shows it from its top.
    void showNewList();
    void editPhoto(const std::shared_ptr<COImage>& photo);
    // The viewer or the info form of the selected photo, pushed.
    void openViewer();
    void openInfoForm();
    void askAboutPhoto(const std::shared_ptr<COImage>& photo, AlertTag tag);
    void openExportSheet(const std::shared_ptr<COImage>& photo);
    void openShareDialog(const std::shared_ptr<COImage>& photo);
    // The chosen photos of the list, in list order.
    QList<std::shared_ptr<COImage>> chosenPhotos() const;
    void markSortButton();
    void postReloadHomeAlbums();

    platform::DelegatePointer<AlbumImageBrowserDelegate> m_delegate;
    AlbumPhotoList m_photos;
    int m_fAlbumViewStyle = kGridStyle;
    int m_fAlbumSortType = 0;
    bool m_isEditing = false;
    bool m_isSearchResult = false;
    int m_selectedPhotoIndex = 0;
    QPointer<AlbumView> m_photoContainerView;
    std::unique_ptr<AlbumBrowserBars> m_bars;
    std::unique_ptr<AlbumBrowserPanels> m_panels;
    // The photo a pending question or an open export sheet is about.
    std::shared_ptr<COImage> m_questionPhoto;
    std::shared_ptr<COImage> m_exportPhoto;
};
