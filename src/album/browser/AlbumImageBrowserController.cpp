// Kept whole past 600 lines: what remains is the browser's answers to its thirteen delegate roles.
#include "album/browser/AlbumImageBrowserController.h"

#include "album/AlbumNames.h"
#include "album/browser/AlbumBrowserBars.h"
#include "album/browser/AlbumBrowserPanels.h"
#include "album/browser/AlbumBrowserSupport.h"
#include "album/browser/AlbumEditingView.h"
#include "album/browser/AlbumGridStyleView.h"
#include "album/browser/AlbumImagePreviewController.h"
#include "album/browser/AlbumListStyleView.h"
#include "album/browser/AlbumMenuRow.h"
#include "album/edit/AlbumEditSupport.h"
#include "album/edit/AlbumFolderEditInfoController.h"
#include "album/edit/AlbumImageEditInfoController.h"
#include "album/edit/AlbumSelectController.h"
#include "album/edit/PubEntranceViewController.h"
#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumImageDataSource.h"
#include "album/store/AlbumService.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "share/container/PubExportSheet.h"
#include "shell/ShellNames.h"
#include "shell/image/COImage.h"
#include "shell/image/ImageFiles.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/widgets/ModalAlert.h"
#include "shell/widgets/PubLoadingView.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "shell/widgets/ShareDialogOpener.h"

using namespace platform;

namespace {

// Full-screen rectangle for the root view made in loadView.
constexpr QRectF kScreenFrame(0, 0, Window::kScreenWidth, Window::kScreenHeight);

// Posts a notification that carries only its name, through the default center.
void post(const QString& name) {
    NotificationCenter::defaultCenter().postNotificationName(name);
}

}  // namespace

AlbumImageBrowserController::AlbumImageBrowserController(QObject* parent)
    : ViewController(parent) {}

// Undoes the link to this controller that loadImage hands to m_photos.replace, so the list does
// not keep pointing at a destroyed controller.
AlbumImageBrowserController::~AlbumImageBrowserController() {
    m_photos.releaseDelegate(this);
}

// Asked anew at every call rather than kept, so it can be null when there is no delegate or it
// gives no album; every caller checks.
std::shared_ptr<AlbumFolderDO> AlbumImageBrowserController::browsedAlbum() const {
    return m_delegate ? m_delegate->albumForBrowse() : nullptr;
}

std::function<View*()> AlbumImageBrowserController::layoutGetter() const {
    // The QPointer makes the getter return null once the controller is gone, and
    // m_photoContainerView is read when the getter is called, so it yields whichever layout
    // setupAlbumViewWithStyle made last.
    const QPointer<const AlbumImageBrowserController> self(this);
    return [self]() -> View* { return self ? self->m_photoContainerView.data() : nullptr; };
}

std::shared_ptr<COImage> AlbumImageBrowserController::photoAt(int index) const {
    return m_photos.photoAt(index);
}

void AlbumImageBrowserController::loadView() {
    auto* root = new View(kScreenFrame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // The bars come first because the panels keep a reference to them; viewDidLoad relies on both
    // existing.
    m_bars = std::make_unique<AlbumBrowserBars>(root);
    m_panels = std::make_unique<AlbumBrowserPanels>(*m_bars);
    setView(root);
}

void AlbumImageBrowserController::viewDidLoad() {
    AlbumBrowserBars& bars = *m_bars;
    bars.setUpArtAndTexts();
    bars.connectActions(this);
    bars.searchField->setDelegate(this);

    // Runs again on every home-albums reload notification, so a title or colour changed elsewhere
    // shows here too.
    loadAlbumInfo();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS,
                       [this](const Notification&) { loadAlbumInfo(); });
    if (const auto album = browsedAlbum()) {
        // Any stored type other than the list style falls back to the grid, e.g. 0 or an unknown 7
        // both give kGridStyle. The layout itself is only built in viewDidAppear.
        m_fAlbumViewStyle = album->viewType() == kListStyle ? kListStyle : kGridStyle;
    }
    center.addObserver(this, albumnames::NOTIFICATION_RELOAD_PHOTOS,
                       [this](const Notification&) { reloadAlbumTableviewData(); });
    // The layout and sort panels and the edit bar start hidden, and the chosen count starts at 0.
    bars.styleSwitchView->setHidden(true);
    bars.sortSwitchView->setHidden(true);
    bars.editBarView->setHidden(true);
    setButtonTitle(0);

    const QString event =
        QStringLiteral("Albums: %1").arg(localizedString(QStringLiteral("Albums")));
    AnalyticsClient::sharedClient().logEvent(event);
    log(event);
}

void AlbumImageBrowserController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Puts the layout back above the background image if it was taken out of the view hierarchy
    // while another screen was shown.
    if (m_photoContainerView && !m_photoContainerView->superview()) {
        view()->insertSubviewAboveSubview(m_photoContainerView, m_bars->bgImageView);
    }
}

void AlbumImageBrowserController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Photos are loaded and the layout built only on the first appearance; coming back from a
    // pushed screen keeps the list and scroll position as they were.
    if (!m_photoContainerView) {
        loadImage();
        setupAlbumViewWithStyle(m_fAlbumViewStyle);
        PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    }
}

void AlbumImageBrowserController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Clears the grid selection every time the browser leaves the screen.
    post(albumnames::NOTIFICATION_GRIDSTYLE_ALBUM_UNSELECT_ALL);
}

void AlbumImageBrowserController::loadAlbumInfo() {
    // A reload notification can come before the bars are built; nothing is shown then.
    if (!m_bars) {
        return;
    }
    const auto album = browsedAlbum();
    m_bars->titleLabel->setText(album ? album->albumTitle() : QString());
    // A colour the theme does not know (written by an older version) shows the default one.
    m_bars->topbarBGImageView->setImage(
        albumedit::folderTitleImage(album ? album->colorType() : QString()));
}

void AlbumImageBrowserController::loadImage() {
    const auto album = browsedAlbum();
    if (album) {
        // The album's stored sort type is read back on each load, so the value sortButtonClicked
        // stores is the one used; with no album the current sort type stays.
        m_fAlbumSortType = album->sortType();
    }
    AlbumImageDataSource source;
    // When searching, the keyword is read from the field at load time, so every reload during a
    // search uses the text in the field at that moment.
    const ImageList photos =
        m_isSearchResult ? source.searchImageOfAlbumWithSortTypeWithKeyword(
                               album.get(), m_fAlbumSortType, m_bars->searchField->text())
                         : source.getImageArrayOfAlbumWithSortType(album.get(), m_fAlbumSortType);
    m_photos.replace(photos, this);
    // In multi-select the edit bar's count is refreshed from the newly filled list.
    if (m_isEditing) {
        setButtonTitle(m_photos.chosenCount());
    }
    markSortButton();
}

void AlbumImageBrowserController::markSortButton() {
    m_bars->markSortType(m_fAlbumSortType);
}

void AlbumImageBrowserController::setupAlbumViewWithStyle(int style) {
    if (m_photoContainerView) {
        // The old layout's delegate is cleared before it is removed, so it calls nothing on this
        // controller while it is torn down; deleteLater defers the deletion past the current
        // event.
        m_photoContainerView->setDelegate(nullptr);
        m_photoContainerView->removeFromSuperview();
        m_photoContainerView->deleteLater();
    }
    // With the search field open, the layout moves down by kSearchHeight and loses the same
    // height, so its bottom edge stays put.
    const bool searching = !m_bars->searchView->isHidden();
    const qreal shift = searching ? AlbumBrowserBars::kSearchHeight : 0;
    const QRectF frame(0, AlbumBrowserBars::kLayoutTop + shift, 320,
                       AlbumBrowserBars::kLayoutHeight - shift);
    // In multi-select the style argument is ignored and m_fAlbumViewStyle is left unchanged, so
    // cancelButtonClicked can bring back the earlier layout.
    if (m_isEditing) {
        auto* editing = new AlbumEditingView(frame, this);
        editing->setEditPhotoList(m_photos.chosenIds());
        m_photoContainerView = editing;
    } else {
        if (style == kListStyle) {
            m_photoContainerView = new AlbumListStyleView(frame, this);
        } else {
            // Any style other than the list, kEditingStyle or an unknown 5 for instance, becomes
            // the grid.
            style = kGridStyle;
            m_photoContainerView = new AlbumGridStyleView(frame, this);
        }
        m_fAlbumViewStyle = style;
        m_bars->gridStyleButton->setSelected(style == kGridStyle);
        m_bars->listStyleButton->setSelected(style == kListStyle);
        if (const auto album = browsedAlbum()) {
            // The chosen layout is stored on the album; a failed store is only logged and the new
            // layout is still shown.
            album->setViewType(style);
            if (!AlbumDBService::sharedAlbumDBService().updateAlbum(*album)) {
                log(QStringLiteral("The album's layout could not be stored"));
            }
        }
    }
    view()->insertSubviewAboveSubview(m_photoContainerView, m_bars->bgImageView);
    // The delegate is set only after the view is in the hierarchy, so its callbacks begin once it
    // is placed.
    m_photoContainerView->setDelegate(this);
    m_bars->bgImageView->setImage(
        albumbrowser::styledJpegImage(QStringLiteral("AlbumBrowser/al_all_bk1")));
}

// Does nothing before the first viewDidAppear has built a layout.
void AlbumImageBrowserController::reloadLayout() {
    if (m_photoContainerView) {
        m_photoContainerView->reloadData();
    }
}

void AlbumImageBrowserController::showNewList() {
    loadImage();
    reloadLayout();
    if (m_photoContainerView) {
        // The rows before may have been scrolled far past where the new ones end.
        m_photoContainerView->tableView()->setContentOffset(QPointF(0, 0));
    }
}

// Unlike showNewList, this keeps the current scroll position.
void AlbumImageBrowserController::reloadAlbumTableviewData() {
    loadImage();
    reloadLayout();
}

void AlbumImageBrowserController::postReloadHomeAlbums() {
    post(shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS);
}

int AlbumImageBrowserController::numberOfImages() {
    return m_photos.count();
}

std::shared_ptr<COImage> AlbumImageBrowserController::previewImageAtIndex(int index) {
    const std::shared_ptr<COImage> photo = photoAt(index);
    // This controller becomes the photo's delegate, so each icon that finishes loading reloads the
    // layout. A null photo is returned as it is.
    if (photo) {
        photo->setDelegate(this);
        photo->loadIconImage();
    }
    return photo;
}

// Reloads the whole layout for any photo's icon, not just the row that shows it.
void AlbumImageBrowserController::COImageDidLoadedIconPhoto(const std::shared_ptr<COImage>&) {
    reloadLayout();
}

void AlbumImageBrowserController::imageClicked(int index) {
    if (m_isEditing) {
        // In multi-select a tap only toggles the photo's choice, and the count is redrawn only
        // when toggleChosen reports a change.
        if (m_photos.toggleChosen(photoAt(index))) {
            setButtonTitle(m_photos.chosenCount());
        }
        return;
    }
    if (m_photoContainerView) {
        // Stored before the menu is toggled, so the menu actions, the viewer and the export all
        // act on this photo.
        m_selectedPhotoIndex = index;
        AlbumMenuRow::toggle(m_photoContainerView, index);
    }
}

void AlbumImageBrowserController::closePhotoMenu() {
    // Closes an open menu by replaying the tap on the same photo, which toggles it shut; this is
    // skipped in multi-select or when no row is selected (-1).
    if (!m_isEditing && m_photoContainerView && m_photoContainerView->selectedRow() >= 0) {
        imageClicked(m_selectedPhotoIndex);
    }
    // Posted even when no menu was open, so the grid drops any highlight.
    post(albumnames::NOTIFICATION_GRIDSTYLE_ALBUM_UNSELECT_ALL);
}

void AlbumImageBrowserController::menuButtonClicked(int index) {
    // Acts on the last tapped photo; when there is none at that index, only the menu is closed.
    const std::shared_ptr<COImage> photo = photoAt(m_selectedPhotoIndex);
    if (photo) {
        switch (index) {
            case kEdit:
                editPhoto(photo);
                break;
            case kInfo: {
                openInfoForm();
                break;
            }
            case kClone:
                // Clone and delete only ask here; the work happens in
                // alertViewClickedButtonAtIndex once the user answers.
                askAboutPhoto(photo, kCloneAlertTag);
                break;
            case kDelete:
                askAboutPhoto(photo, kDeleteAlertTag);
                break;
            case kExport:
                openExportSheet(photo);
                break;
            case kPreview: {
                openViewer();
                break;
            }
            case kShare:
                openShareDialog(photo);
                break;
            default:
                break;
        }
    }
    // Runs after every action, including pushes and unknown indices, so the menu never stays open.
    closePhotoMenu();
}

void AlbumImageBrowserController::buttonClickButtonIndex(int viewTag, int buttonIndex) {
    // The view's tag is taken as the photo index; button indices other than 0 and 1 only change
    // the selected photo.
    m_selectedPhotoIndex = viewTag;
    if (buttonIndex == 0) {
        openViewer();
    } else if (buttonIndex == 1) {
        openInfoForm();
    }
}

void AlbumImageBrowserController::openViewer() {
    // The viewer reads the list and the start index back through this controller's data-source
    // methods.
    auto* viewer = new AlbumImagePreviewController;
    viewer->setDataSource(this);
    navigationController()->pushViewControllerAnimated(viewer, true);
}

void AlbumImageBrowserController::openInfoForm() {
    // The form gets its photo through imageForEdit, which reads the layout's selected index, not
    // m_selectedPhotoIndex.
    auto* form = new AlbumImageEditInfoController;
    form->setDelegate(this);
    navigationController()->pushViewControllerAnimated(form, true);
}

void AlbumImageBrowserController::editPhoto(const std::shared_ptr<COImage>& photo) {
    // The editor is pushed only when the working picture could be loaded.
    if (albumbrowser::loadWorkingPicture(photo, this)) {
        albumbrowser::pushEditor(this, photo);
    }
}

void AlbumImageBrowserController::askAboutPhoto(const std::shared_ptr<COImage>& photo,
                                                AlertTag tag) {
    // The photo is kept so the answer acts on it even if the list is reloaded while the alert is
    // open.
    m_questionPhoto = photo;
    const QString message = tag == kDeleteAlertTag ? QStringLiteral("delete_photo_confirm_msg")
                                                   : QStringLiteral("clone_photo_confirm_msg");
    auto* alert = new AlertView(localizedString(QStringLiteral("Warn")), localizedString(message),
                                this, localizedString(QStringLiteral("Cancel")),
                                {localizedString(QStringLiteral("OK"))});
    // The tag tells alertViewClickedButtonAtIndex whether to delete or clone.
    alert->setTag(tag);
    alert->show();
}

void AlbumImageBrowserController::alertViewClickedButtonAtIndex(AlertView* alertView,
                                                                int buttonIndex) {
    // Takes the pending photo and clears it, so each answer is used once; index 0 is Cancel and 1
    // is OK, and a photo without a stored record is skipped.
    const std::shared_ptr<COImage> photo = std::exchange(m_questionPhoto, nullptr);
    if (buttonIndex != 1 || !photo || !photo->photo()) {
        return;
    }
    AlbumService service;
    if (alertView->tag() == kDeleteAlertTag) {
        if (service.deletePhoto(photo->photo())) {
            // The photo is removed from the list by identity, not by index, and only after the
            // service succeeded, so a reload while asking cannot remove another photo.
            m_photos.photos()->removeAll(photo);
            reloadLayout();
            postReloadHomeAlbums();
        }
    } else if (alertView->tag() == kCloneAlertTag) {
        if (const auto record = service.clonePhoto(photo->photo())) {
            // The copy is wrapped in a new COImage and shown at the end of the list until the next
            // load.
            auto clone = COImage::create();
            clone->setPhoto(record);
            m_photos.photos()->append(clone);
            reloadLayout();
            postReloadHomeAlbums();
        }
    }
}

void AlbumImageBrowserController::openExportSheet(const std::shared_ptr<COImage>& photo) {
    // The sheet asks for the picture only once it is shown.
    m_exportPhoto = photo;
    PubExportSheet::present(this);
}

QImage AlbumImageBrowserController::imageForExport() {
    const std::shared_ptr<COImage> photo =
        m_exportPhoto ? m_exportPhoto : photoAt(m_selectedPhotoIndex);
    // Gives an empty image when there is no photo or it has no stored record.
    return photo && photo->photo()
               ? loadImageFromDocWithFullPath(photo->photo()->getModifyImagePath())
               : QImage();
}

QString AlbumImageBrowserController::photoPathForExport() {
    const std::shared_ptr<COImage> photo =
        m_exportPhoto ? m_exportPhoto : photoAt(m_selectedPhotoIndex);
    return photo && photo->photo() ? photo->photo()->getModifyImagePath() : QString();
}

void AlbumImageBrowserController::openShareDialog(const std::shared_ptr<COImage>& photo) {
    // The in-memory preview is used when present; otherwise it is read from its file.
    const QImage picture = !photo->previewImage().isNull()
                               ? photo->previewImage()
                               : loadImageFromDocWithFullPath(photo->getPreviewImageFilePath());
    ShareDialogOpener::present(this, picture);
}

std::shared_ptr<COImage> AlbumImageBrowserController::imageForEdit() {
    // Null when no layout has been built yet.
    return m_photoContainerView ? photoAt(m_photoContainerView->selectedImageIndex()) : nullptr;
}

std::shared_ptr<AlbumImageBrowserController::ImageList>
AlbumImageBrowserController::getImageArrayInAlbumImagePreviewController(
    AlbumImagePreviewController*) {
    return m_photos.photos();
}

int AlbumImageBrowserController::getCurSelectedImageInPreviewController(
    AlbumImagePreviewController*) {
    // The index of the last tapped photo, used as the viewer's first page.
    return m_selectedPhotoIndex;
}

// Multi-select.

void AlbumImageBrowserController::editListButtonClicked() {
    // Set before setupAlbumViewWithStyle so that it builds the editing view.
    m_isEditing = true;
    m_bars->editBarView->setHidden(false);
    m_bars->barView->setHidden(true);
    setupAlbumViewWithStyle(kEditingStyle);
    // Importing is switched off while choosing, and the panels are closed.
    m_bars->importButton->setEnabled(false);
    styleSwitchViewHidden();
    sortSwitchViewHidden();
}

void AlbumImageBrowserController::setButtonTitle(int count) {
    m_bars->showChosenCount(count);
}

QList<std::shared_ptr<COImage>> AlbumImageBrowserController::chosenPhotos() const {
    return m_photos.chosenPhotos();
}

void AlbumImageBrowserController::deleteButtonClicked() {
    // The modal question runs its own event loop, so the QPointer tells whether the controller
    // still exists afterwards; answer 1 is OK.
    const QPointer<AlbumImageBrowserController> self(this);
    const std::uint32_t answer = ModalAlert::askWithCancelWithButtons(
        localizedString(QStringLiteral("delete_photo_list_confirm_msg")),
        localizedString(QStringLiteral("CANCEL_BUTTON")),
        {localizedString(QStringLiteral("OK_BUTTON"))});
    if (!self || answer != 1) {
        return;
    }
    // Taken after the answer: a reload while the question was open changed the list, not the
    // choice of photos.
    const int failed = m_photos.deleteChosen();
    // Photos that could not be deleted are only logged; those that were deleted are still gone
    // from the list.
    if (failed > 0) {
        log(QStringLiteral("%1 of the chosen photos could not be deleted").arg(failed));
    }
    reloadLayout();
    // Leaves multi-select, which clears the choice and rebuilds the layout in the earlier style.
    cancelButtonClicked();
    postReloadHomeAlbums();
}

void AlbumImageBrowserController::moveButtonClicked() {
    // The album picker is shown modally inside a navigation controller of its own.
    auto* picker = new AlbumSelectController;
    picker->setDelegate(this);
    auto* navigation = new NavigationController(picker);
    presentModalViewControllerAnimated(navigation, true);
}

void AlbumImageBrowserController::albumSelectedWithController(
    const std::shared_ptr<AlbumFolderDO>& album, AlbumSelectController* controller) {
    (void)controller;
    const auto browsed = browsedAlbum();
    // Moving into the album being browsed, or with either album missing, does nothing, but
    // multi-select still ends and the picker is dismissed.
    if (album && browsed && album->aconID() != browsed->aconID()) {
        m_photos.moveChosenInto(album);
        reloadLayout();
        postReloadHomeAlbums();
    }
    cancelButtonClicked();
    dismissModalViewControllerAnimated(true);
}

void AlbumImageBrowserController::cancelButtonClicked() {
    m_bars->editBarView->setHidden(true);
    m_bars->barView->setHidden(false);
    // Cleared before the layout is rebuilt, so the remembered grid or list style comes back
    // instead of the editing view.
    m_isEditing = false;
    m_photos.clearChosen();
    setupAlbumViewWithStyle(m_fAlbumViewStyle);
    setButtonTitle(0);
    m_bars->importButton->setEnabled(true);
}

// Layout and sort panels.

void AlbumImageBrowserController::styleSwitchButtonClicked() {
    m_panels->showStylePanel();
}

void AlbumImageBrowserController::styleSwitchViewHidden() {
    m_panels->hideStylePanel();
}

void AlbumImageBrowserController::sortSwitchButtonClicked() {
    m_panels->showSortPanel();
}

void AlbumImageBrowserController::sortSwitchViewHidden() {
    m_panels->hideSortPanel();
}

void AlbumImageBrowserController::hiddenButtonInBottomBarClicked() {
    styleSwitchViewHidden();
    sortSwitchViewHidden();
}

void AlbumImageBrowserController::sortButtonClicked(int sortType) {
    // Choosing the current order again only hides the panel; a new order is stored on the album
    // and the list is reloaded in place.
    if (sortType != m_fAlbumSortType) {
        m_fAlbumSortType = sortType;
        if (const auto album = browsedAlbum()) {
            album->setSortType(sortType);
            if (!AlbumDBService::sharedAlbumDBService().updateAlbum(*album)) {
                log(QStringLiteral("The album's sort order could not be stored"));
            }
        }
        loadImage();
        reloadLayout();
    }
    sortSwitchViewHidden();
}

void AlbumImageBrowserController::gridStyleButtonClicked() {
    // The layout is not switched while choosing; the panel closes either way.
    if (m_fAlbumViewStyle != kGridStyle && !m_isEditing) {
        setupAlbumViewWithStyle(kGridStyle);
    }
    styleSwitchViewHidden();
}

void AlbumImageBrowserController::listStyleButtonClicked() {
    // The same as the grid case, for the list style.
    if (m_fAlbumViewStyle != kListStyle && !m_isEditing) {
        setupAlbumViewWithStyle(kListStyle);
    }
    styleSwitchViewHidden();
}

// Search.

void AlbumImageBrowserController::searchButtonClicked() {
    // Any open menu is closed first; a selected search button means the search is already open, so
    // a second press closes it.
    closePhotoMenu();
    if (m_bars->searchButton->isSelected()) {
        closeSearch();
        return;
    }
    m_panels->openSearch(layoutGetter());
}

bool AlbumImageBrowserController::textFieldShouldReturn(TextField* textField) {
    // Returns true for any field, but only the search field starts a search.
    if (textField == m_bars->searchField) {
        searchBarSearchButtonClicked();
    }
    return true;
}

void AlbumImageBrowserController::searchBarSearchButtonClicked() {
    beginSearch();
    // The keyboard is dismissed after the search starts, and the cancel button is enabled.
    m_bars->searchField->resignFirstResponder();
    m_bars->searchCancelButton->setEnabled(true);
}

void AlbumImageBrowserController::beginSearch() {
    closePhotoMenu();
    // Set before showNewList so that loadImage runs the keyword query.
    m_isSearchResult = true;
    showNewList();
}

void AlbumImageBrowserController::searchBarCancelButtonClicked() {
    closeSearch();
}

void AlbumImageBrowserController::closeSearch() {
    closePhotoMenu();
    // The search field always closes, but the full list is reloaded only when search results were
    // shown.
    m_panels->closeSearch(layoutGetter());
    if (m_isSearchResult) {
        m_isSearchResult = false;
        showNewList();
    }
}

// Importing, the album form and leaving.

void AlbumImageBrowserController::importButtonClicked() {
    // The import sheet is presented without animation.
    auto* sheet = new PubEntranceViewController;
    sheet->setDelegate(this);
    PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
        sheet, this, PubPresentModalMngAnimType_None);
}

void AlbumImageBrowserController::entranceViewControllerDidCancel(ViewController*) {
    PubPresentModalMng::sharedPubPresentModalMng().dismissControler(
        PubPresentModalMngAnimType_None);
}

void AlbumImageBrowserController::entranceViewControllerDidFinishPickingImage(
    ViewController*, const std::shared_ptr<COImage>& image) {
    // The sheet is dismissed before the photo is filed.
    PubPresentModalMng::sharedPubPresentModalMng().dismissControler(
        PubPresentModalMngAnimType_None);
    const QPointer<AlbumImageBrowserController> self(this);
    AlbumService service;
    // Filing serves events while the renditions are made.
    const bool filed = image && service.importPhotoIntoAlbum(image, browsedAlbum());
    if (self && filed) {
        // The imported photo goes at the end until the next load puts it in the album's order.
        m_photos.photos()->append(image);
        reloadLayout();
        postReloadHomeAlbums();
    }
}

void AlbumImageBrowserController::optionButtonClicked() {
    auto* form = new AlbumFolderEditInfoController;
    form->setDelegate(this);
    auto* navigation = new NavigationController(form);
    // The album form flips in, without a navigation bar.
    navigation->setModalTransitionStyle(ModalTransitionStyle::FlipHorizontal);
    navigation->setNavigationBarHidden(true);
    presentModalViewControllerAnimated(navigation, true);
}

void AlbumImageBrowserController::finishAddOrEditAlbum(
    const std::shared_ptr<AlbumFolderDO>& edited) {
    const auto album = browsedAlbum();
    // The edited fields are copied onto the browsed album object in place; no store call is made
    // here.
    if (album && edited) {
        album->setAlbumTitle(edited->albumTitle());
        album->setDescrption(edited->descrption());
        album->setColorType(edited->colorType());
        album->setIsLock(edited->isLock());
        album->setPass(edited->pass());
    }
    postReloadHomeAlbums();
}

void AlbumImageBrowserController::backButtonClicked() {
    NavigationController* navigation = navigationController();
    // With no navigation controller, or with the browser as its only screen, the browser is
    // dismissed; otherwise it is popped.
    if (!navigation || navigation->viewControllers().size() < 2) {
        dismissModalViewControllerAnimated(true);
    } else {
        navigation->popViewControllerAnimated(true);
    }
    // The lock request flag is cleared on every exit.
    PubDataObjectCache::sharedPubDataObjectCache().runtimeStatusDO()->setNeedLock(false);
}
