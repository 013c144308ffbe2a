/*
 * Builds and runs a full-screen viewer for one album's photos. loadView lays out the views.
 * viewDidLoad takes the photo list and start index from the data source, creates the page view and
 * wires every button. The page view then asks this controller for the page count, page sizes and
 * page views, and reports page changes, drags and taps; these drive m_centerPhoto, the counter
 * title and the arrow states. The slide show runs off m_playTimer, cross-fading between two
 * stacked image views, and stopSlideShow moves the page view to the last slide shown. Delete asks
 * first, removes the stored row through AlbumService, then the files and the list entry, and goes
 * back once no photo is left.
 */
#include "album/browser/AlbumImagePreviewController.h"

#include "album/AlbumNames.h"
#include "album/browser/AlbumBrowserSupport.h"
#include "album/store/AlbumService.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PgvScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "shell/ShellNames.h"
#include "shell/image/COImage.h"
#include "shell/image/ImageFiles.h"
#include "shell/image/ImageFit.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/widgets/ModalAlert.h"
#include "shell/widgets/ShareDialogOpener.h"

using namespace platform;

namespace {

constexpr QRectF kScreenFrame(0, 0, Window::kScreenWidth, Window::kScreenHeight);
constexpr QRectF kTopBarFrame(0, 0, 320, 44);
constexpr QRectF kBackFrame(4, 5, 64, 35);
constexpr QRectF kCounterFrame(72, 0, 128, 44);
constexpr QRectF kEditFrame(216, 4, 48, 36);
constexpr QRectF kOptionFrame(268, 4, 48, 36);
// The bottom bar runs from y 436 to 480, the bottom of a 480-high screen.
constexpr QRectF kBottomBarFrame(0, 436, 320, 44);
constexpr QSizeF kToolButtonSize(52, 40);
// The information panel hangs under the top bar as a tab; opened it fills the space between
// the bars.
constexpr QRectF kInfoFrame(0, 44, 160, 21);
// Opened, the panel spans from y 44 to 44 + 392 = 436, the top edge of the bottom bar.
constexpr qreal kInfoOpenWidth = 320;
constexpr qreal kInfoOpenHeight = 392;
constexpr QRectF kInfoTextFrame(10, 30, 300, 350);
// This frame lies at x 250–320, outside the 160-wide tab, so the clipping panel hides Close until
// it has widened to 320.
constexpr QRectF kInfoCloseFrame(250, 0, 70, 21);
constexpr qreal kPictureCornerRadius = 10;
// Opening widens the panel for 0.3 s and then grows its height for 0.5 s; closing runs the same
// two steps in reverse order.
constexpr double kBarSeconds = 0.3;
constexpr double kCrossFadeSeconds = 0.5;
constexpr double kPanelWidenSeconds = 0.3;
constexpr double kPanelHeightSeconds = 0.5;

const QColor kPanelColor(0x2a, 0x1a, 0x10, 220);
const QColor kCounterColor(255, 244, 222);

// Only the Normal state gets art; any other state draws that same image as the platform derives
// it.
Button* makeArtButton(const QRectF& frame, const QString& art) {
    auto* button = new Button(frame);
    button->setImageForState(albumbrowser::styledImage(art), ControlState::Normal);
    return button;
}

// Keeps the origin and changes only the size, so the panel grows rightward and downward from (0,
// 44).
void resize(View* view, qreal width, qreal height) {
    QRectF frame = view->frame();
    frame.setSize(QSizeF(width, height));
    view->setFrame(frame);
}

}  // namespace

// QTimer repeats by default, so playPreviewAnimation runs every 3000 ms until the timer is
// stopped.
AlbumImagePreviewController::AlbumImagePreviewController(QObject* parent) : ViewController(parent) {
    m_playTimer.setInterval(kSlideIntervalMs);
    connect(&m_playTimer, &QTimer::timeout, this,
            &AlbumImagePreviewController::playPreviewAnimation);
}

AlbumImagePreviewController::~AlbumImagePreviewController() {
    m_playTimer.stop();
}

// Never dereferences null: the list starts as an empty shared list, and viewDidLoad replaces it
// only with a non-null result.
int AlbumImagePreviewController::photoCount() const {
    return static_cast<int>(m_imageViewPoolArray->size());
}

// Subviews are added back to front: page host, slide backdrop, the two slides, information panel,
// then both bars, so the bars and panel stay above the slides.
void AlbumImagePreviewController::loadView() {
    auto* root = new View(kScreenFrame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->setBackgroundColor(Qt::black);
    // The page view is inserted here later, in viewDidLoad; this host only gives it a place below
    // the slides.
    m_chooseView = new View(root->bounds());
    m_chooseView->setBackgroundColor(Qt::transparent);
    root->addSubview(m_chooseView);
    // Touches pass through to the page view, where a tap stops the show.
    m_slideBackdrop = new View(root->bounds());
    m_slideBackdrop->setBackgroundColor(Qt::black);
    m_slideBackdrop->setAlpha(0);
    m_slideBackdrop->setUserInteractionEnabled(false);
    root->addSubview(m_slideBackdrop);
    // Both slides start invisible and ignore touches, so taps fall through to the page view even
    // while a slide shows.
    for (ImageView** slide : {&m_frontImageView, &m_backImageView}) {
        *slide = new ImageView(root->bounds());
        (*slide)->setContentMode(ContentMode::ScaleAspectFit);
        (*slide)->setAlpha(0);
        (*slide)->setUserInteractionEnabled(false);
        root->addSubview(*slide);
    }

    m_topNavigationBar = new View(kTopBarFrame);
    m_topbarBGImageView = new ImageView(m_topNavigationBar->bounds());
    m_backButton = makeArtButton(kBackFrame, QStringLiteral("AlbumBrowser/al_fh_btn"));
    m_titleLable = new Label(kCounterFrame);
    m_titleLable->setTextAlignment(TextAlignment::Center);
    m_titleLable->setFont(Font::boldSystemFontOfSize(18));
    m_titleLable->setTextColor(kCounterColor);
    m_titleLable->setBackgroundColor(Qt::transparent);
    m_editButton = makeArtButton(kEditFrame, QStringLiteral("ImagePreview/al_ed_btn"));
    m_optionButton = makeArtButton(kOptionFrame, QStringLiteral("ImagePreview/al_xl_sz_btn"));
    // The background image goes in first so that the buttons and counter draw over it.
    for (View* part : {static_cast<View*>(m_topbarBGImageView), static_cast<View*>(m_backButton),
                       static_cast<View*>(m_titleLable), static_cast<View*>(m_editButton),
                       static_cast<View*>(m_optionButton)}) {
        m_topNavigationBar->addSubview(part);
    }

    m_bottomToolBar = new View(kBottomBarFrame);
    m_bottomBarBGImageView = new ImageView(m_bottomToolBar->bounds());
    m_bottomToolBar->addSubview(m_bottomBarBGImageView);
    // Four 52-wide buttons leave 320 − 208 = 112 points, which is split into five gaps of 22.4.
    // The buttons start at x 22.4, 96.8, 171.2 and 245.6; the last ends at 297.6, leaving a 22.4
    // gap on the right.
    const qreal gap = (kBottomBarFrame.width() - 4 * kToolButtonSize.width()) / 5;
    const char* const art[] = {"ImagePreview/al_xl_xz_btn", "ImagePreview/al_xl_bf_btn",
                               "ImagePreview/al_xl_xy_btn", "ImagePreview/al_xl_sc_btn"};
    Button** tools[] = {&m_leftButton, &m_playButton, &m_rightButton, &m_deleteButton};
    for (int i = 0; i < 4; ++i) {
        *tools[i] = makeArtButton(
            QRectF(QPointF(gap + i * (kToolButtonSize.width() + gap), 2), kToolButtonSize),
            QLatin1String(art[i]));
        m_bottomToolBar->addSubview(*tools[i]);
    }

    // The panel's clipsToBounds hides the text view and Close until the panel is enlarged.
    m_infomationView = new View(kInfoFrame);
    m_infomationView->setBackgroundColor(kPanelColor);
    m_infomationView->setClipsToBounds(true);
    // The Info button covers the whole 160×21 tab, so a tap anywhere on the tab opens the panel.
    m_infoEditButton = new Button(QRectF(QPointF(0, 0), kInfoFrame.size()));
    m_infoEditButton->titleLabel()->setFont(Font::boldSystemFontOfSize(12));
    m_infoEditButton->setTitleColorForState(kCounterColor, ControlState::Normal);
    m_closeEditButton = new Button(kInfoCloseFrame);
    m_closeEditButton->titleLabel()->setFont(Font::boldSystemFontOfSize(12));
    m_closeEditButton->setTitleColorForState(kCounterColor, ControlState::Normal);
    m_infoTextField = new TextView(kInfoTextFrame);
    m_infoTextField->setEditable(false);
    m_infoTextField->setBackgroundColor(Qt::transparent);
    m_infoTextField->setTextColor(kCounterColor);
    m_infoTextField->setFont(Font::systemFontOfSize(14));
    m_infomationView->addSubview(m_infoEditButton);
    m_infomationView->addSubview(m_closeEditButton);
    m_infomationView->addSubview(m_infoTextField);

    // Added before the bars, but it starts at y 44, so it sits under the top bar without
    // overlapping it.
    root->addSubview(m_infomationView);
    root->addSubview(m_topNavigationBar);
    root->addSubview(m_bottomToolBar);
    setView(root);
}

void AlbumImagePreviewController::viewDidLoad() {
    if (m_dataSource) {
        // A null answer keeps the empty default list, so photoCount stays valid.
        if (auto list = m_dataSource->getImageArrayInAlbumImagePreviewController(this)) {
            m_imageViewPoolArray = std::move(list);
        }
        m_centerPhoto = m_dataSource->getCurSelectedImageInPreviewController(this);
    }
    // std::max keeps the upper bound at 0 or more, as std::clamp requires. With no photos the
    // index becomes 0; asking for index 7 with 5 photos gives 4.
    m_centerPhoto = std::clamp(m_centerPhoto, 0, std::max(0, photoCount() - 1));

    m_ttSceneScrollView = new PgvScrollView(view()->bounds());
    m_ttSceneScrollView->setCenterPageIndex(m_centerPhoto);
    m_ttSceneScrollView->setDataSource(this);
    m_ttSceneScrollView->setDelegate(this);
    // Index 0 places the page view beneath anything else in the host.
    m_chooseView->insertSubviewAtIndex(m_ttSceneScrollView, 0);

    m_topbarBGImageView->setImage(
        albumbrowser::styledImage(QStringLiteral("ImagePreview/al_yl_slb_bg")));
    m_bottomBarBGImageView->setImage(
        albumbrowser::styledImage(QStringLiteral("ImagePreview/al_yl_xlb_bg")));
    m_infoEditButton->setTitleForState(localizedString(QStringLiteral("ImagePreview_Info")),
                                       ControlState::Normal);
    m_closeEditButton->setTitleForState(localizedString(QStringLiteral("ImagePreview_Close")),
                                        ControlState::Normal);
    m_infoTextField->setText(localizedString(QStringLiteral("ImagePreview_InfoText")));

    const std::pair<Button*, void (AlbumImagePreviewController::*)()> actions[] = {
        {m_backButton, &AlbumImagePreviewController::backButtonAction},
        {m_editButton, &AlbumImagePreviewController::editButtonAction},
        {m_optionButton, &AlbumImagePreviewController::optionButtonAction},
        {m_leftButton, &AlbumImagePreviewController::leftButtonAction},
        {m_rightButton, &AlbumImagePreviewController::rightButtonAction},
        {m_playButton, &AlbumImagePreviewController::playButtonAction},
        {m_deleteButton, &AlbumImagePreviewController::deleteButtonAction},
        {m_infoEditButton, &AlbumImagePreviewController::infoEditButtonAction},
        {m_closeEditButton, &AlbumImagePreviewController::closeEditButtonAction},
    };
    for (const auto& [button, action] : actions) {
        // Each lambda copies its member-function pointer, because the table is a local that ends
        // with this method.
        button->addTarget(
            this, [this, action = action] { (this->*action)(); }, ControlEvent::TouchUpInside);
    }
    // From the moment it starts to open until it is a tab again the panel holds the keys; once
    // open, Escape is its Close.
    CoveringView::hold(m_infomationView, [this] {
        if (m_infoPanelOpen) {
            closeEditButtonAction();
        }
    });
    // Starts released: the panel is a tab until Info is pressed.
    CoveringView::setHolding(m_infomationView, false);
    refreshButtonsState();
}

void AlbumImagePreviewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    refreshTitle();
    // Null until viewDidLoad has run, and null again if the page view is deleted, because it is
    // held through a QPointer.
    if (m_ttSceneScrollView) {
        m_ttSceneScrollView->reloadData();
    }
}

void AlbumImagePreviewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Back, the editor or anything else that takes the screen ends the slide show.
    stopSlideShow();
}

// Pages.

int AlbumImagePreviewController::numberOfPagesInPageScrollView(PageScrollView*) {
    return photoCount();
}

std::optional<QSizeF> AlbumImagePreviewController::pageScrollViewSizeForPageAtIndex(PageScrollView*,
                                                                                    int index) {
    // An out-of-range index has no size; the page view gets nullopt.
    if (index < 0 || index >= photoCount()) {
        return std::nullopt;
    }
    // Uses the size stored by pageScrollViewViewForPageAtIndex, fitted to the page host. Example:
    // 640×480 into 320×480 gives 320×240.
    return AspectFitSizeToSize(m_imageViewPoolArray->at(index)->modifyImageSize(),
                               m_chooseView->bounds().size());
}

View* AlbumImagePreviewController::pageScrollViewViewForPageAtIndex(PageScrollView* pageView,
                                                                    int index) {
    // A reused page still carries the previous photo's picture, so its old subviews are cleared
    // first.
    View* page = pageView->dequeueReusablePage();
    if (!page) {
        page = new View;
    }
    // Iterates over a copy, because removeFromSuperview changes the list being walked.
    for (View* old : QList<View*>(page->subviews())) {
        old->removeFromSuperview();
        old->deleteLater();
    }
    // A page is tagged 500 + index and its picture 400 + index, so both can be found by index.
    page->setTag(kPageTagBase + index);
    page->setClipsToBounds(true);
    page->setBackgroundColor(Qt::transparent);
    // An out-of-range page comes back empty rather than failing.
    if (index < 0 || index >= photoCount()) {
        return page;
    }
    const std::shared_ptr<COImage> photo = m_imageViewPoolArray->at(index);
    // Read straight from the file: the photo keeps no rendition for a page (loading it into the
    // photo would also remake its preview and icon, which a page turn does not need).
    QImage working = photo->modifyImage();
    if (working.isNull()) {
        working = loadImageFromDocWithFullPath(photo->getModifyImageFilePath());
    }
    // The page is placed by its picture's size (pageScrollViewSizeForPageAtIndex, asked once this
    // view is made): the size of the picture shown, whether it was read here or held already.
    photo->setModifyImageSize(working.size());
    // The picture takes its page's size: a photo smaller than the screen is shown whole at its
    // own size rather than enlarged past its page and cut off.
    const QSizeF fitted = AspectFitSizeToSize(working.size(), m_chooseView->bounds().size());
    auto* picture = new ImageView(QRectF(QPointF(0, 0), fitted));
    picture->setTag(kPictureTagBase + index);
    if (!working.isNull() && !fitted.isEmpty()) {
        // Only the fitted picture stays in memory; the working rendition is dropped below.
        const qreal scale = view()->window() ? view()->window()->scale() : 1.0;
        QImage shown = working.scaled((fitted * scale).toSize(), Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
        shown.setDevicePixelRatio(scale);
        picture->setImage(albumbrowser::roundedPicture(shown, kPictureCornerRadius));
    }
    page->addSubview(picture);
    // Releases the photo's working rendition; the page keeps only its scaled, rounded copy.
    photo->removeModifyImage();
    return page;
}

void AlbumImagePreviewController::pageScrollViewDidChangeToPage(PageScrollView*, int index) {
    // Swipes and the arrows both end here or set the same index, so the counter and arrows always
    // follow the page shown.
    m_centerPhoto = index;
    refreshButtonsState();
    refreshTitle();
}

// Any drag hides the bars; a later tap brings them back.
void AlbumImagePreviewController::pageScrollViewWillBeginDragging(PageScrollView*) {
    hideToolBar();
}

void AlbumImagePreviewController::pageScrollViewTouchEnded(PageScrollView*) {
    // While the slide show runs, a tap only stops it and brings the bars back.
    if (m_playTimer.isActive()) {
        stopSlideShow();
        showToolBar();
        return;
    }
    // Toggles only from fully shown or fully hidden; an alpha strictly between 0 and 1 changes
    // nothing.
    const qreal alpha = m_topNavigationBar->alpha();
    if (alpha >= 1) {
        hideToolBar();
    } else if (alpha <= 0) {
        showToolBar();
    }
}

// Moving between photos.

void AlbumImagePreviewController::leftButtonAction() {
    // At the first photo the index stays put, but the arrows and title are still refreshed.
    if (m_centerPhoto > 0) {
        --m_centerPhoto;
        m_ttSceneScrollView->setCenterPageIndex(m_centerPhoto);
    }
    refreshButtonsState();
    refreshTitle();
}

void AlbumImagePreviewController::rightButtonAction() {
    // With no photos, photoCount() − 1 is −1, so the index never moves.
    if (m_centerPhoto < photoCount() - 1) {
        ++m_centerPhoto;
        m_ttSceneScrollView->setCenterPageIndex(m_centerPhoto);
    }
    refreshButtonsState();
    refreshTitle();
}

void AlbumImagePreviewController::refreshButtonsState() {
    // Example: with 5 photos at index 4, right is disabled; at index 0, left is disabled.
    m_leftButton->setEnabled(m_centerPhoto != 0);
    m_rightButton->setEnabled(m_centerPhoto + 1 != photoCount());
}

void AlbumImagePreviewController::refreshTitle() {
    const int count = photoCount();
    // Example: index 2 of 5 shows "3/5"; with no photos std::min gives 0 and the title reads
    // "0/0".
    m_titleLable->setText(
        QStringLiteral("%1/%2").arg(std::min(m_centerPhoto + 1, count)).arg(count));
}

// Bars.

void AlbumImagePreviewController::setBarsAlpha(qreal alpha) {
    // The panel fades with the bars: out of sight it holds no keys, back in sight it holds them.
    if (m_infoPanelOut) {
        // Key holding changes only while the panel is out of its tab state; a tab-sized panel
        // never holds keys.
        CoveringView::setHolding(m_infomationView, alpha > 0);
    }
    Animation::animate(kBarSeconds, [this, alpha] {
        m_topNavigationBar->setAlpha(alpha);
        m_bottomToolBar->setAlpha(alpha);
        m_infomationView->setAlpha(alpha);
    });
}

void AlbumImagePreviewController::showToolBar() {
    // Only from fully hidden, so repeated calls do not restart the fade.
    if (m_topNavigationBar->alpha() <= 0) {
        setBarsAlpha(1);
    }
}

void AlbumImagePreviewController::hideToolBar() {
    if (m_topNavigationBar->alpha() >= 1) {
        setBarsAlpha(0);
    }
}

// Slide show.

void AlbumImagePreviewController::playButtonAction() {
    // With nothing to show, the bars and pages stay as they are.
    if (photoCount() == 0) {
        return;
    }
    hideToolBar();
    // The first slide is read from its file when the photo does not hold it.
    m_frontImageView->setImage(m_imageViewPoolArray->at(m_centerPhoto)->loadPreviewImage());
    m_frontImageView->setAlpha(1);
    m_slideBackdrop->setAlpha(1);
    // The back view is filled on the first timeout, 3 s after the first slide appears.
    m_nextPlayImageView = m_backImageView;
    m_currentPlayedIndex = m_centerPhoto;
    m_curPlayImageView = m_frontImageView;
    // A running timer is left alone, so a second press does not reset its interval.
    if (!m_playTimer.isActive()) {
        m_playTimer.start();
    }
}

void AlbumImagePreviewController::playPreviewAnimation() {
    const int count = photoCount();
    // Stops the show if the list emptied while it ran or no slide has been set.
    if (count == 0 || !m_curPlayImageView) {
        stopSlideShow();
        return;
    }
    if (m_currentPlayedIndex < count) {
        // Drops the preview that has just been shown, so only the next slide's preview is held.
        m_imageViewPoolArray->at(m_currentPlayedIndex)->removePreviewImage();
    }
    // Wraps around: with 5 photos, index 4 goes on to 0.
    m_currentPlayedIndex = m_currentPlayedIndex + 1 >= count ? 0 : m_currentPlayedIndex + 1;
    m_nextPlayImageView->setImage(
        m_imageViewPoolArray->at(m_currentPlayedIndex)->loadPreviewImage());
    ImageView* current = m_curPlayImageView;
    ImageView* next = m_nextPlayImageView;
    // Captures the two views, not the members, because the members are swapped before the
    // animation finishes.
    Animation::animate(kCrossFadeSeconds, [current, next] {
        current->setAlpha(0);
        next->setAlpha(1);
    });
    // After the swap the next tick fades the other way, so the two views alternate.
    std::swap(m_curPlayImageView, m_nextPlayImageView);
}

void AlbumImagePreviewController::stopSlideShow() {
    // Returns at once when no show runs, so the back button and viewWillDisappear can both call
    // this freely.
    if (!m_playTimer.isActive()) {
        return;
    }
    m_playTimer.stop();
    // The page under the slides becomes the one the show ended on.
    if (m_ttSceneScrollView && m_currentPlayedIndex >= 0 && m_currentPlayedIndex < photoCount()) {
        m_centerPhoto = m_currentPlayedIndex;
        m_ttSceneScrollView->setCenterPageIndex(m_centerPhoto);
        refreshButtonsState();
        refreshTitle();
    }
    // The slides and backdrop fade together, uncovering the pages.
    Animation::animate(kBarSeconds, [this] {
        m_frontImageView->setAlpha(0);
        m_backImageView->setAlpha(0);
        m_slideBackdrop->setAlpha(0);
    });
}

// Deleting.

void AlbumImagePreviewController::deleteButtonAction() {
    if (m_centerPhoto < 0 || m_centerPhoto >= photoCount()) {
        return;
    }
    const std::shared_ptr<COImage> photo = m_imageViewPoolArray->at(m_centerPhoto);
    // The modal question returns an answer synchronously; the controller may be gone by the time
    // it returns, and self then becomes null.
    const QPointer<AlbumImagePreviewController> self(this);
    const std::uint32_t answer = ModalAlert::askQuestionWithCancelWithButtons(
        QString(), localizedString(QStringLiteral("QUICK_ROLL_PREVIEW_DELETE_WARNING")),
        localizedString(QStringLiteral("CANCEL_BUTTON")),
        {localizedString(QStringLiteral("DELETE_BUTTON"))});
    // Only an answer of 1 goes on to delete; any other answer, a lost controller or a photo
    // without a photo() record stops here.
    if (!self || answer != 1 || !photo->photo()) {
        return;
    }
    AlbumService service;
    if (!service.deletePhoto(photo->photo())) {
        // The row stays, so its files must too: the photo is still in the album.
        auto* alert =
            new AlertView(localizedString(QStringLiteral("Warn")),
                          localizedString(QStringLiteral("album_photo_delete_failed_msg")), nullptr,
                          localizedString(QStringLiteral("OK")), {});
        alert->show();
        return;
    }
    // Files go only after the row is gone; the photo then leaves the list shared with the browser.
    photo->deleteAllImageFromDocument();
    m_imageViewPoolArray->removeAll(photo);
    // Example: deleting index 4 of 5 leaves 4 photos and index 3; deleting the only photo gives
    // max(0, min(0, −1)) = 0.
    m_centerPhoto = std::max(0, std::min(m_centerPhoto, photoCount() - 1));
    // The center is set before reloading, so the reload lays pages out around a valid index.
    m_ttSceneScrollView->setCenterPageIndex(m_centerPhoto);
    m_ttSceneScrollView->reloadData();
    deleteImageAnimationEnded();
}

void AlbumImagePreviewController::deleteImageAnimationEnded() {
    // With photos left, the buttons come back; with none, every button is disabled and the viewer
    // goes back.
    if (photoCount() > 0) {
        refreshTitle();
        setAllButtonsEnabled(true);
    } else {
        setAllButtonsEnabled(false);
        backButtonAction();
    }
}

void AlbumImagePreviewController::setAllButtonsEnabled(bool enabled) {
    // Close is not in this list, so it stays usable while the open panel disables the rest.
    for (Button* button : {m_backButton, m_editButton, m_infoEditButton, m_optionButton,
                           m_leftButton, m_rightButton, m_playButton, m_deleteButton}) {
        button->setEnabled(enabled);
    }
    if (enabled) {
        // Re-enabling restores the arrow limits, which a plain enable would override.
        refreshButtonsState();
    }
}

// Other actions.

void AlbumImagePreviewController::backButtonAction() {
    // The show stops first, so the page view settles on the photo it was showing before the
    // notifications are posted.
    stopSlideShow();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.postNotificationName(albumnames::NOTIFICATION_RELOAD_PHOTOS);
    center.postNotificationName(shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS);
    if (NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

void AlbumImagePreviewController::editButtonAction() {
    if (m_centerPhoto < 0 || m_centerPhoto >= photoCount()) {
        return;
    }
    const std::shared_ptr<COImage> photo = m_imageViewPoolArray->at(m_centerPhoto);
    // The editor is pushed only when the working picture loaded; otherwise nothing happens here.
    if (albumbrowser::loadWorkingPicture(photo, this)) {
        albumbrowser::pushEditor(this, photo);
    }
}

void AlbumImagePreviewController::optionButtonAction() {
    if (m_centerPhoto < 0 || m_centerPhoto >= photoCount()) {
        return;
    }
    const std::shared_ptr<COImage> photo = m_imageViewPoolArray->at(m_centerPhoto);
    // Uses the preview the photo holds; if it holds none, the preview file is read.
    const QImage picture = !photo->previewImage().isNull()
                               ? photo->previewImage()
                               : loadImageFromDocWithFullPath(photo->getPreviewImageFilePath());
    ShareDialogOpener::present(this, picture);
}

// The information panel.

void AlbumImagePreviewController::infoEditButtonAction() {
    // Every button but Close is disabled while the panel opens.
    setAllButtonsEnabled(false);
    m_infoPanelOut = true;
    // Keys are held from the first frame of opening, before m_infoPanelOpen lets Escape act.
    CoveringView::setHolding(m_infomationView, true);
    const QPointer<AlbumImagePreviewController> self(this);
    Animation::animate(
        kPanelWidenSeconds,
        [this] { resize(m_infomationView, kInfoOpenWidth, m_infomationView->frame().height()); },
        [self](bool) {
            if (!self) {
                return;
            }
            Animation::animate(
                kPanelHeightSeconds,
                [self] { resize(self->m_infomationView, kInfoOpenWidth, kInfoOpenHeight); },
                [self](bool) {
                    if (self) {
                        self->m_infoTextField->setContentOffset(QPointF(0, 1));
                        // Set only once both steps finish, so Escape closes the panel only when it
                        // is fully open.
                        self->m_infoPanelOpen = true;
                    }
                });
        });
}

void AlbumImagePreviewController::closeEditButtonAction() {
    // Cleared first, so Escape cannot start a second close while this one animates.
    m_infoPanelOpen = false;
    m_infoTextField->resignFirstResponder();
    // Buttons stay disabled throughout the closing animation and return only when it finishes.
    setAllButtonsEnabled(false);
    const QPointer<AlbumImagePreviewController> self(this);
    Animation::animate(
        kPanelHeightSeconds,
        [this] {
            resize(m_infomationView, m_infomationView->frame().width(), kInfoFrame.height());
        },
        [self](bool) {
            if (!self) {
                return;
            }
            Animation::animate(
                kPanelWidenSeconds,
                [self] { resize(self->m_infomationView, kInfoFrame.width(), kInfoFrame.height()); },
                [self](bool) {
                    if (self) {
                        // The panel is a tab again: it stops holding keys, and the bars' fades no
                        // longer change that.
                        self->m_infoPanelOut = false;
                        CoveringView::setHolding(self->m_infomationView, false);
                        self->setAllButtonsEnabled(true);
                    }
                });
        });
}
