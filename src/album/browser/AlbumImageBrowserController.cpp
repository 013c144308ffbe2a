#include "album/browser/AlbumImageBrowserController.h"

#include "album/AlbumNames.h"
#include "album/browser/AlbumBrowserBars.h"
#include "album/browser/AlbumBrowserSupport.h"
#include "album/browser/AlbumEditingView.h"
#include "album/browser/AlbumGridStyleView.h"
#include "album/browser/AlbumImagePreviewController.h"
#include "album/browser/AlbumListStyleView.h"
#include "album/edit/AlbumFolderEditInfoController.h"
#include "album/edit/AlbumImageEditInfoController.h"
#include "album/edit/AlbumSelectController.h"
#include "album/edit/PubEntranceViewController.h"
#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumImageDataSource.h"
#include "album/store/AlbumService.h"
#include "factory/editor/FactoryViewController.h"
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
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/ModalAlert.h"
#include "shell/widgets/PubLoadingView.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "shell/widgets/ShareDialogOpener.h"

using namespace platform;

namespace {

constexpr QRectF kScreenFrame(0, 0, Window::kScreenWidth, Window::kScreenHeight);
// The platform's default duration of a block animation.
constexpr double kPanelSeconds = 0.2;
constexpr double kSearchSeconds = 0.3;
// A menu opened under a row whose top lies closer than this to the top of the visible area
// scrolls that photo row into view rather than the menu row.
constexpr qreal kMenuScrollMargin = 100;

void post(const QString& name) {
    NotificationCenter::defaultCenter().postNotificationName(name);
}

void moveY(View* view, qreal y) {
    QRectF frame = view->frame();
    frame.moveTop(y);
    view->setFrame(frame);
}

}  // namespace

AlbumImageBrowserController::AlbumImageBrowserController(QObject* parent)
    : ViewController(parent) {}

AlbumImageBrowserController::~AlbumImageBrowserController() {
    for (const auto& photo : std::as_const(*m_photoArray)) {
        if (photo->delegate() == this) {
            photo->setDelegate(nullptr);
        }
    }
}

std::shared_ptr<AlbumFolderDO> AlbumImageBrowserController::browsedAlbum() const {
    return m_delegate ? m_delegate->albumForBrowse() : nullptr;
}

std::shared_ptr<COImage> AlbumImageBrowserController::photoAt(int index) const {
    return index >= 0 && index < m_photoArray->size() ? m_photoArray->at(index) : nullptr;
}

void AlbumImageBrowserController::loadView() {
    auto* root = new View(kScreenFrame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_bars = std::make_unique<AlbumBrowserBars>(root);
    setView(root);
}

void AlbumImageBrowserController::viewDidLoad() {
    AlbumBrowserBars& bars = *m_bars;
    bars.setUpArtAndTexts();
    bars.backButton->addTarget(
        this, [this] { backButtonClicked(); }, ControlEvent::TouchUpInside);
    bars.importButton->addTarget(
        this, [this] { importButtonClicked(); }, ControlEvent::TouchUpInside);
    bars.editListButton->addTarget(
        this, [this] { editListButtonClicked(); }, ControlEvent::TouchUpInside);
    bars.optionButton->addTarget(
        this, [this] { optionButtonClicked(); }, ControlEvent::TouchUpInside);
    bars.styleButton->addTarget(
        this, [this] { styleSwitchButtonClicked(); }, ControlEvent::TouchUpInside);
    bars.sortButton->addTarget(
        this, [this] { sortSwitchButtonClicked(); }, ControlEvent::TouchUpInside);
    bars.searchButton->addTarget(
        this, [this] { searchButtonClicked(); }, ControlEvent::TouchUpInside);
    bars.gridStyleButton->addTarget(
        this, [this] { gridStyleButtonClicked(); }, ControlEvent::TouchUpInside);
    bars.listStyleButton->addTarget(
        this, [this] { listStyleButtonClicked(); }, ControlEvent::TouchUpInside);
    for (int type = 0; type < bars.sortButtons.size(); ++type) {
        bars.sortButtons.at(type)->addTarget(
            this, [this, type] { sortButtonClicked(type); }, ControlEvent::TouchUpInside);
    }
    bars.hiddenButtonInBottomBar->addTarget(
        this, [this] { hiddenButtonInBottomBarClicked(); }, ControlEvent::TouchUpInside);
    bars.deleteButton->addTarget(
        this, [this] { deleteButtonClicked(); }, ControlEvent::TouchUpInside);
    bars.moveButton->addTarget(
        this, [this] { moveButtonClicked(); }, ControlEvent::TouchUpInside);
    bars.cancelButton->addTarget(
        this, [this] { cancelButtonClicked(); }, ControlEvent::TouchUpInside);
    bars.searchCancelButton->addTarget(
        this, [this] { searchBarCancelButtonClicked(); }, ControlEvent::TouchUpInside);
    bars.searchField->setDelegate(this);

    loadAlbumInfo();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS,
                       [this](const Notification&) { loadAlbumInfo(); });
    if (const auto album = browsedAlbum()) {
        m_fAlbumViewStyle = album->viewType() == kListStyle ? kListStyle : kGridStyle;
    }
    center.addObserver(this, albumnames::NOTIFICATION_RELOAD_PHOTOS,
                       [this](const Notification&) { reloadAlbumTableviewData(); });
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
    if (m_photoContainerView && !m_photoContainerView->superview()) {
        view()->insertSubviewAboveSubview(m_photoContainerView, m_bars->bgImageView);
    }
}

void AlbumImageBrowserController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (!m_photoContainerView) {
        loadImage();
        setupAlbumViewWithStyle(m_fAlbumViewStyle);
        PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    }
}

void AlbumImageBrowserController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    post(albumnames::NOTIFICATION_GRIDSTYLE_ALBUM_UNSELECT_ALL);
}

void AlbumImageBrowserController::loadAlbumInfo() {
    if (!m_bars) {
        return;
    }
    const auto album = browsedAlbum();
    m_bars->titleLabel->setText(album ? album->albumTitle() : QString());
    m_bars->topbarBGImageView->setImage(
        PublicStyleManager::sharedPublicStyleManager().getStyledFolderTitleImage(
            album ? album->colorType() : QString()));
}

void AlbumImageBrowserController::loadImage() {
    const auto album = browsedAlbum();
    if (album) {
        m_fAlbumSortType = album->sortType();
    }
    AlbumImageDataSource source;
    const ImageList photos =
        m_isSearchResult ? source.searchImageOfAlbumWithSortTypeWithKeyword(
                               album.get(), m_fAlbumSortType, m_bars->searchField->text())
                         : source.getImageArrayOfAlbumWithSortType(album.get(), m_fAlbumSortType);
    for (const auto& photo : std::as_const(*m_photoArray)) {
        if (photo->delegate() == this) {
            photo->setDelegate(nullptr);
        }
    }
    // The list object stays: the viewer may hold it.
    *m_photoArray = photos;
    // A chosen photo that left the list is no longer chosen.
    QSet<qint32> present;
    for (const auto& photo : photos) {
        if (photo->photo()) {
            present.insert(photo->photo()->pID());
        }
    }
    m_editPhotoList->intersect(present);
    if (m_isEditing) {
        setButtonTitle(static_cast<int>(m_editPhotoList->size()));
    }
    markSortButton();
}

void AlbumImageBrowserController::markSortButton() {
    for (int type = 0; type < m_bars->sortButtons.size(); ++type) {
        m_bars->sortButtons.at(type)->setSelected(type == m_fAlbumSortType);
    }
}

void AlbumImageBrowserController::setupAlbumViewWithStyle(int style) {
    if (m_photoContainerView) {
        m_photoContainerView->setDelegate(nullptr);
        m_photoContainerView->removeFromSuperview();
        m_photoContainerView->deleteLater();
    }
    const bool searching = !m_bars->searchView->isHidden();
    const qreal shift = searching ? AlbumBrowserBars::kSearchHeight : 0;
    const QRectF frame(0, AlbumBrowserBars::kLayoutTop + shift, 320,
                       AlbumBrowserBars::kLayoutHeight - shift);
    if (m_isEditing) {
        auto* editing = new AlbumEditingView(frame, this);
        editing->setEditPhotoList(m_editPhotoList);
        m_photoContainerView = editing;
    } else {
        if (style == kListStyle) {
            m_photoContainerView = new AlbumListStyleView(frame, this);
        } else {
            style = kGridStyle;
            m_photoContainerView = new AlbumGridStyleView(frame, this);
        }
        m_fAlbumViewStyle = style;
        m_bars->gridStyleButton->setSelected(style == kGridStyle);
        m_bars->listStyleButton->setSelected(style == kListStyle);
        if (const auto album = browsedAlbum()) {
            album->setViewType(style);
            if (!AlbumDBService::sharedAlbumDBService().updateAlbum(*album)) {
                log(QStringLiteral("The album's layout could not be stored"));
            }
        }
    }
    view()->insertSubviewAboveSubview(m_photoContainerView, m_bars->bgImageView);
    m_photoContainerView->setDelegate(this);
    m_bars->bgImageView->setImage(
        albumbrowser::styledJpegImage(QStringLiteral("AlbumBrowser/al_all_bk1")));
}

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

void AlbumImageBrowserController::reloadAlbumTableviewData() {
    loadImage();
    reloadLayout();
}

void AlbumImageBrowserController::postReloadHomeAlbums() {
    post(shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS);
}

int AlbumImageBrowserController::numberOfImages() {
    return static_cast<int>(m_photoArray->size());
}

std::shared_ptr<COImage> AlbumImageBrowserController::previewImageAtIndex(int index) {
    const std::shared_ptr<COImage> photo = photoAt(index);
    if (photo) {
        photo->setDelegate(this);
        photo->loadIconImage();
    }
    return photo;
}

void AlbumImageBrowserController::COImageDidLoadedIconPhoto(const std::shared_ptr<COImage>&) {
    reloadLayout();
}

void AlbumImageBrowserController::imageClicked(int index) {
    if (m_isEditing) {
        const std::shared_ptr<COImage> photo = photoAt(index);
        if (!photo || !photo->photo()) {
            return;
        }
        const qint32 id = photo->photo()->pID();
        if (!m_editPhotoList->remove(id)) {
            m_editPhotoList->insert(id);
        }
        setButtonTitle(static_cast<int>(m_editPhotoList->size()));
        return;
    }
    AlbumView* layout = m_photoContainerView;
    if (!layout) {
        return;
    }
    const bool grid = qobject_cast<AlbumGridStyleView*>(layout) != nullptr;
    const int row = grid ? index / AlbumGridStyleView::kColumns : index;
    const int column = grid ? index % AlbumGridStyleView::kColumns : 0;
    const int menuRow = layout->selectedRow();
    const int menuColumn = layout->selectedCow();
    const bool insert = menuRow != row + 1;
    const bool remove =
        (menuRow >= 0 && menuRow != row + 1) || (menuColumn >= 0 && menuColumn == column);

    layout->setSelectedCow(column);
    m_selectedPhotoIndex = index;
    TableView* table = layout->tableView();
    table->beginUpdates();
    if (remove) {
        layout->unselectRow(menuRow - 1);
        table->deleteRowsAtIndexPathsWithRowAnimation({IndexPath{0, menuRow}},
                                                      TableViewRowAnimation::Fade);
        if (!insert) {
            layout->setSelectedRow(-1);
            layout->setSelectedCow(-1);
        }
        layout->setSelectedImageIndex(-1);
    } else {
        layout->setSelectedImageIndex(index);
    }
    if (insert) {
        layout->setSelectedRow(row + 1);
        table->insertRowsAtIndexPathsWithRowAnimation({IndexPath{0, row + 1}},
                                                      TableViewRowAnimation::Fade);
        layout->setSelectedImageIndex(index);
        table->endUpdates();
        const qreal top = table->rectForRowAtIndexPath(IndexPath{0, row}).top();
        const qreal offset = table->contentOffset().y();
        const int target = top > 0 && top - offset < kMenuScrollMargin ? row : row + 1;
        table->scrollToRowAtIndexPathAtScrollPositionAnimated(IndexPath{0, target},
                                                              TableViewScrollPosition::None, true);
    } else {
        table->endUpdates();
    }
    if (layout->selectedRow() >= 0) {
        layout->selectRow(layout->selectedRow() - 1);
    }
    if (auto* gridLayout = qobject_cast<AlbumGridStyleView*>(layout)) {
        if (AlbumButtonCell* menu = gridLayout->buttonCell()) {
            menu->setArrowPos(column);
        }
    }
}

void AlbumImageBrowserController::closePhotoMenu() {
    if (!m_isEditing && m_photoContainerView && m_photoContainerView->selectedRow() >= 0) {
        imageClicked(m_selectedPhotoIndex);
    }
    post(albumnames::NOTIFICATION_GRIDSTYLE_ALBUM_UNSELECT_ALL);
}

void AlbumImageBrowserController::menuButtonClicked(int index) {
    const std::shared_ptr<COImage> photo = photoAt(m_selectedPhotoIndex);
    if (photo) {
        switch (index) {
            case kEdit:
                editPhoto(photo);
                break;
            case kInfo: {
                auto* form = new AlbumImageEditInfoController;
                form->setDelegate(this);
                navigationController()->pushViewControllerAnimated(form, true);
                break;
            }
            case kClone:
                askAboutPhoto(photo, kCloneAlertTag);
                break;
            case kDelete:
                askAboutPhoto(photo, kDeleteAlertTag);
                break;
            case kExport:
                openExportSheet(photo);
                break;
            case kPreview: {
                auto* viewer = new AlbumImagePreviewController;
                viewer->setDataSource(this);
                navigationController()->pushViewControllerAnimated(viewer, true);
                break;
            }
            case kShare:
                openShareDialog(photo);
                break;
            default:
                break;
        }
    }
    closePhotoMenu();
}

void AlbumImageBrowserController::buttonClickButtonIndex(int viewTag, int buttonIndex) {
    m_selectedPhotoIndex = viewTag;
    if (buttonIndex == 0) {
        auto* viewer = new AlbumImagePreviewController;
        viewer->setDataSource(this);
        navigationController()->pushViewControllerAnimated(viewer, true);
    } else if (buttonIndex == 1) {
        auto* form = new AlbumImageEditInfoController;
        form->setDelegate(this);
        navigationController()->pushViewControllerAnimated(form, true);
    }
}

void AlbumImageBrowserController::editPhoto(const std::shared_ptr<COImage>& photo) {
    if (!albumbrowser::loadWorkingPicture(photo, this)) {
        return;
    }
    auto* editor = new FactoryViewController;
    editor->setImage(photo);
    navigationController()->pushViewControllerAnimated(editor, true);
}

void AlbumImageBrowserController::askAboutPhoto(const std::shared_ptr<COImage>& photo,
                                                AlertTag tag) {
    m_questionPhoto = photo;
    const QString message = tag == kDeleteAlertTag ? QStringLiteral("delete_photo_confirm_msg")
                                                   : QStringLiteral("clone_photo_confirm_msg");
    auto* alert = new AlertView(localizedString(QStringLiteral("Warn")), localizedString(message),
                                this, localizedString(QStringLiteral("Cancel")),
                                {localizedString(QStringLiteral("OK"))});
    alert->setTag(tag);
    alert->show();
}

void AlbumImageBrowserController::alertViewClickedButtonAtIndex(AlertView* alertView,
                                                                int buttonIndex) {
    const std::shared_ptr<COImage> photo = std::exchange(m_questionPhoto, nullptr);
    if (buttonIndex != 1 || !photo || !photo->photo()) {
        return;
    }
    AlbumService service;
    if (alertView->tag() == kDeleteAlertTag) {
        if (service.deletePhoto(photo->photo())) {
            m_photoArray->removeAll(photo);
            reloadLayout();
            postReloadHomeAlbums();
        }
    } else if (alertView->tag() == kCloneAlertTag) {
        if (const auto record = service.clonePhoto(photo->photo())) {
            auto clone = COImage::create();
            clone->setPhoto(record);
            m_photoArray->append(clone);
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
    const QImage picture = !photo->previewImage().isNull()
                               ? photo->previewImage()
                               : loadImageFromDocWithFullPath(photo->getPreviewImageFilePath());
    ShareDialogOpener::present(this, picture);
}

std::shared_ptr<COImage> AlbumImageBrowserController::imageForEdit() {
    return m_photoContainerView ? photoAt(m_photoContainerView->selectedImageIndex()) : nullptr;
}

std::shared_ptr<AlbumImageBrowserController::ImageList>
AlbumImageBrowserController::getImageArrayInAlbumImagePreviewController(
    AlbumImagePreviewController*) {
    return m_photoArray;
}

int AlbumImageBrowserController::getCurSelectedImageInPreviewController(
    AlbumImagePreviewController*) {
    return m_selectedPhotoIndex;
}

// Multi-select.

void AlbumImageBrowserController::editListButtonClicked() {
    m_isEditing = true;
    m_bars->editBarView->setHidden(false);
    m_bars->barView->setHidden(true);
    setupAlbumViewWithStyle(kEditingStyle);
    m_bars->importButton->setEnabled(false);
    styleSwitchViewHidden();
    sortSwitchViewHidden();
}

void AlbumImageBrowserController::setButtonTitle(int count) {
    const QString deleteWord = localizedString(QStringLiteral("delete"));
    const QString moveWord = localizedString(QStringLiteral("move"));
    const QString deleteTitle =
        count > 0 ? QStringLiteral("%1 (%2)").arg(deleteWord).arg(count) : deleteWord;
    const QString moveTitle =
        count > 0 ? QStringLiteral("%1 (%2)").arg(moveWord).arg(count) : moveWord;
    for (auto [button, label, title] :
         {std::tuple{m_bars->deleteButton, m_bars->deleteLabel, deleteTitle},
          std::tuple{m_bars->moveButton, m_bars->moveLabel, moveTitle}}) {
        button->setTitleForState(title, ControlState::Normal);
        button->setTitleForState(title, ControlState::Highlighted);
        label->setText(title);
        button->setEnabled(count > 0);
    }
    m_bars->cancelLabel->setText(localizedString(QStringLiteral("Cancel")));
}

QList<std::shared_ptr<COImage>> AlbumImageBrowserController::chosenPhotos() const {
    QList<std::shared_ptr<COImage>> chosen;
    for (const auto& photo : std::as_const(*m_photoArray)) {
        if (photo->photo() && m_editPhotoList->contains(photo->photo()->pID())) {
            chosen.append(photo);
        }
    }
    return chosen;
}

void AlbumImageBrowserController::deleteButtonClicked() {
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
    AlbumService service;
    int failed = 0;
    for (const auto& photo : chosenPhotos()) {
        if (service.deletePhoto(photo->photo())) {
            m_photoArray->removeAll(photo);
        } else {
            ++failed;
        }
    }
    if (failed > 0) {
        log(QStringLiteral("%1 of the chosen photos could not be deleted").arg(failed));
    }
    reloadLayout();
    cancelButtonClicked();
    postReloadHomeAlbums();
}

void AlbumImageBrowserController::moveButtonClicked() {
    auto* picker = new AlbumSelectController;
    picker->setDelegate(this);
    auto* navigation = new NavigationController(picker);
    presentModalViewControllerAnimated(navigation, true);
}

void AlbumImageBrowserController::albumSelectedWithController(
    const std::shared_ptr<AlbumFolderDO>& album, AlbumSelectController* controller) {
    (void)controller;
    const auto browsed = browsedAlbum();
    if (album && browsed && album->aconID() != browsed->aconID()) {
        AlbumService service;
        for (const auto& photo : chosenPhotos()) {
            if (service.movePhotoInto(photo->photo(), album)) {
                m_photoArray->removeAll(photo);
            }
        }
        reloadLayout();
        postReloadHomeAlbums();
    }
    cancelButtonClicked();
    dismissModalViewControllerAnimated(true);
}

void AlbumImageBrowserController::cancelButtonClicked() {
    m_bars->editBarView->setHidden(true);
    m_bars->barView->setHidden(false);
    m_isEditing = false;
    m_editPhotoList->clear();
    setupAlbumViewWithStyle(m_fAlbumViewStyle);
    setButtonTitle(0);
    m_bars->importButton->setEnabled(true);
}

// Layout and sort panels.

void AlbumImageBrowserController::styleSwitchButtonClicked() {
    m_bars->styleSwitchView->setHidden(false);
    m_bars->hiddenButtonInBottomBar->setHidden(false);
    Animation::animate(kPanelSeconds, [this] {
        moveY(m_bars->styleButtonView, AlbumBrowserBars::kStylePanelOutY);
    });
    m_bars->styleButton->setSelected(true);
}

void AlbumImageBrowserController::styleSwitchViewHidden() {
    const QPointer<AlbumImageBrowserController> self(this);
    Animation::animate(
        kPanelSeconds, [this] { moveY(m_bars->styleButtonView, AlbumBrowserBars::kPanelHiddenY); },
        [self](bool) {
            if (self && !self->m_bars->styleButton->isSelected()) {
                self->m_bars->styleSwitchView->setHidden(true);
                self->m_bars->hiddenButtonInBottomBar->setHidden(
                    self->m_bars->sortSwitchView->isHidden());
            }
        });
    m_bars->styleButton->setSelected(false);
}

void AlbumImageBrowserController::sortSwitchButtonClicked() {
    m_bars->sortSwitchView->setHidden(false);
    m_bars->hiddenButtonInBottomBar->setHidden(false);
    Animation::animate(kPanelSeconds,
                       [this] { moveY(m_bars->sortButtonView, AlbumBrowserBars::kSortPanelOutY); });
    m_bars->sortButton->setSelected(true);
}

void AlbumImageBrowserController::sortSwitchViewHidden() {
    const QPointer<AlbumImageBrowserController> self(this);
    Animation::animate(
        kPanelSeconds, [this] { moveY(m_bars->sortButtonView, AlbumBrowserBars::kPanelHiddenY); },
        [self](bool) {
            if (self && !self->m_bars->sortButton->isSelected()) {
                self->m_bars->sortSwitchView->setHidden(true);
                self->m_bars->hiddenButtonInBottomBar->setHidden(
                    self->m_bars->styleSwitchView->isHidden());
            }
        });
    m_bars->sortButton->setSelected(false);
}

void AlbumImageBrowserController::hiddenButtonInBottomBarClicked() {
    styleSwitchViewHidden();
    sortSwitchViewHidden();
}

void AlbumImageBrowserController::sortButtonClicked(int sortType) {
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
    if (m_fAlbumViewStyle != kGridStyle && !m_isEditing) {
        setupAlbumViewWithStyle(kGridStyle);
    }
    styleSwitchViewHidden();
}

void AlbumImageBrowserController::listStyleButtonClicked() {
    if (m_fAlbumViewStyle != kListStyle && !m_isEditing) {
        setupAlbumViewWithStyle(kListStyle);
    }
    styleSwitchViewHidden();
}

// Search.

void AlbumImageBrowserController::searchButtonClicked() {
    closePhotoMenu();
    if (m_bars->searchButton->isSelected()) {
        closeSearch();
        return;
    }
    m_bars->searchView->setHidden(false);
    Animation::animate(kSearchSeconds, [this] {
        moveY(m_bars->searchBar, AlbumBrowserBars::kSearchBarShownY);
        if (m_photoContainerView) {
            QRectF frame = m_photoContainerView->frame();
            frame.adjust(0, AlbumBrowserBars::kSearchHeight, 0, 0);
            m_photoContainerView->setFrame(frame);
        }
    });
    m_bars->searchField->becomeFirstResponder();
    m_bars->searchButton->setSelected(true);
}

bool AlbumImageBrowserController::textFieldShouldReturn(TextField* textField) {
    if (textField == m_bars->searchField) {
        searchBarSearchButtonClicked();
    }
    return true;
}

void AlbumImageBrowserController::searchBarSearchButtonClicked() {
    beginSearch();
    m_bars->searchField->resignFirstResponder();
    m_bars->searchCancelButton->setEnabled(true);
}

void AlbumImageBrowserController::beginSearch() {
    closePhotoMenu();
    m_isSearchResult = true;
    showNewList();
}

void AlbumImageBrowserController::searchBarCancelButtonClicked() {
    closeSearch();
}

void AlbumImageBrowserController::closeSearch() {
    closePhotoMenu();
    const QPointer<AlbumImageBrowserController> self(this);
    Animation::animate(
        kSearchSeconds,
        [this] {
            moveY(m_bars->searchBar, 0);
            if (m_photoContainerView) {
                QRectF frame = m_photoContainerView->frame();
                frame.adjust(0, -AlbumBrowserBars::kSearchHeight, 0, 0);
                m_photoContainerView->setFrame(frame);
            }
        },
        [self](bool) {
            if (self) {
                self->m_bars->searchView->setHidden(true);
                self->m_bars->searchButton->setSelected(false);
            }
        });
    m_bars->searchField->resignFirstResponder();
    if (m_isSearchResult) {
        m_isSearchResult = false;
        showNewList();
    }
}

// Importing, the album form and leaving.

void AlbumImageBrowserController::importButtonClicked() {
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
    PubPresentModalMng::sharedPubPresentModalMng().dismissControler(
        PubPresentModalMngAnimType_None);
    const QPointer<AlbumImageBrowserController> self(this);
    AlbumService service;
    // Filing serves events while the renditions are made.
    const bool filed = image && service.importPhotoIntoAlbum(image, browsedAlbum());
    if (self && filed) {
        m_photoArray->append(image);
        reloadLayout();
        postReloadHomeAlbums();
    }
}

void AlbumImageBrowserController::optionButtonClicked() {
    auto* form = new AlbumFolderEditInfoController;
    form->setDelegate(this);
    auto* navigation = new NavigationController(form);
    navigation->setModalTransitionStyle(ModalTransitionStyle::FlipHorizontal);
    navigation->setNavigationBarHidden(true);
    presentModalViewControllerAnimated(navigation, true);
}

void AlbumImageBrowserController::finishAddOrEditAlbum(
    const std::shared_ptr<AlbumFolderDO>& edited) {
    const auto album = browsedAlbum();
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
    if (!navigation || navigation->viewControllers().size() < 2) {
        dismissModalViewControllerAnimated(true);
    } else {
        navigation->popViewControllerAnimated(true);
    }
    PubDataObjectCache::sharedPubDataObjectCache().runtimeStatusDO()->setNeedLock(false);
}
