/*
 * Shows and edits the info of one photo: loadView builds the view tree, viewDidLoad fills it from
 * the opener's photo and borrows the shared location map, and Save writes a copy of the record
 * through the album service. Edits go to that copy, so leaving by Back drops them and the cover
 * choice too. The description's placeholder is tracked in m_descriptionShowsPlaceholder and kept
 * in step by the text-view and keyboard-bar callbacks. The keyboard bar's dismissal, not the end
 * of text editing, slides the scroll view and map back to rest. The map must get this form as its
 * delegate before initAnnotation, which asks it for the stored place.
 */
#include "album/edit/AlbumImageEditInfoController.h"

#include "album/AlbumNames.h"
#include "album/edit/AlbumEditSupport.h"
#include "album/edit/ColorfulTextfeild.h"
#include "album/edit/StarButton.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "shell/ShellNames.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/widgets/PublicKeyboardTabBar.h"

using namespace platform;

namespace {

// The form scrolls under the top bar; its content starts below it.
constexpr QRectF kScreenFrame(0, 0, Window::kScreenWidth, Window::kScreenHeight);
constexpr QSizeF kRestingContentSize(320, 440);
constexpr QSizeF kEditingContentSize(320, 494);
// Editing scrolls the content up by 54, the same amount the content height grows (440 to 494) and
// the map rises (280 to 226).
constexpr QPointF kEditingContentOffset(0, 54);
constexpr QRectF kPhotoFrameFrame(10, 52, 92, 64);
constexpr QRectF kPhotoFrame(14, 56, 84, 56);
constexpr QRectF kCoverFrame(10, 116, 92, 22);
constexpr QRectF kTitleFieldFrame(110, 54, 200, 28);
constexpr QRectF kTagFieldFrame(110, 86, 200, 28);
constexpr QRectF kDateFrame(110, 118, 132, 20);
constexpr QRectF kStarFrame(246, 119, 63, 18);
constexpr QRectF kDescriptionFrameFrame(10, 140, 300, 76);
constexpr QRectF kDescriptionRestFrame(12, 142, 290, 72);
constexpr QRectF kDescriptionEditFrame(12, 146, 290, 65);
constexpr QSizeF kDescriptionContentSize(290, 60);
constexpr qreal kMapRestY = 280;
constexpr qreal kMapEditY = 226;
constexpr QRectF kMapParentFrame(12, kMapRestY, 295, 189);
constexpr QRectF kMapFrame(2, 2, 291, 185);
constexpr qreal kMapCornerRadius = 10;
constexpr QRectF kKeyboardBarFrame(0, 480, 320, 40);
constexpr double kAnimationSeconds = 0.3;
constexpr double kDefaultAnimationSeconds = 0.2;
// A longer modification date is cut to its first 20 characters; a 25-character date shows only
// characters 1 to 20.
constexpr int kShownDateLength = 20;

const QColor kTextColor(0x3a, 0x2a, 0x1e);
const QColor kPlaceholderColor(0x9a, 0x8a, 0x7a);

// Returns the field it was given so construction and set-up fit in one expression.
TextField* setUpField(TextField* field) {
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setFont(Font::systemFontOfSize(15));
    return field;
}

// Changes only the top of the frame, keeping its x, width and height.
void moveY(View* view, qreal y) {
    QRectF frame = view->frame();
    frame.moveTop(y);
    view->setFrame(frame);
}

}  // namespace

AlbumImageEditInfoController::AlbumImageEditInfoController(QObject* parent)
    : ViewController(parent) {}

// The map is shared by every form, so it is detached only if this form is still its delegate and
// removed from the view only if it still hangs under this form's map parent; another form may
// already hold it.
AlbumImageEditInfoController::~AlbumImageEditInfoController() {
    if (m_mapContainerView) {
        m_mapContainerView->detachFromDelegate(this);
        if (m_mapContainerView->superview() == m_mapParentView) {
            m_mapContainerView->removeFromSuperview();
        }
    }
    if (m_keyboardTabbar) {
        // The bar's delegate is cleared first so it cannot call back into a form that is being
        // destroyed.
        m_keyboardTabbar->setDelegate(nullptr);
        m_keyboardTabbar->removeFromSuperview();
    }
}

void AlbumImageEditInfoController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // The form is closing (it opens nothing over itself): no place lookup may answer it now.
    if (m_mapContainerView) {
        m_mapContainerView->detachFromDelegate(this);
    }
}

void AlbumImageEditInfoController::loadView() {
    // Sub-views are added in stacking order: background, scroll view, then the top bar parts,
    // which lie over the scrolling form.
    auto* root = new View(kScreenFrame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_bgImageView = albumedit::makeBackground(root->bounds(), {});
    root->addSubview(m_bgImageView);

    m_scrollView = new ScrollView(root->bounds());
    m_scrollView->setBackgroundColor(Qt::transparent);
    m_scrollView->setContentSize(kRestingContentSize);
    root->addSubview(m_scrollView);
    m_photoFrameImageView = new ImageView(kPhotoFrameFrame);
    m_photoImageView = new ImageView(kPhotoFrame);
    m_photoImageView->setContentMode(ContentMode::ScaleAspectFill);
    m_photoImageView->setClipsToBounds(true);
    m_iconImageView = new ImageView(kCoverFrame);
    m_setDefaultImageButton = new Button(kCoverFrame);
    m_setDefaultImageButton->titleLabel()->setFont(Font::boldSystemFontOfSize(11));
    m_setDefaultImageButton->setTitleColorForState(Qt::white, ControlState::Normal);
    m_titleTextField = new ColorfulTextfeild(kTitleFieldFrame);
    setUpField(m_titleTextField);
    m_tagTextField = setUpField(new TextField(kTagFieldFrame));
    m_modifiedDateLabel = new Label(kDateFrame);
    m_modifiedDateLabel->setFont(Font::systemFontOfSize(12));
    m_modifiedDateLabel->setTextColor(kTextColor);
    m_modifiedDateLabel->setBackgroundColor(Qt::transparent);
    m_starButton = new StarButton(kStarFrame);
    m_descriptionFrameImageView = new ImageView(kDescriptionFrameFrame);
    m_descriptionTextView = new TextView(kDescriptionRestFrame);
    m_descriptionTextView->setBackgroundColor(Qt::transparent);
    m_mapParentView = new View(kMapParentFrame);
    m_mapParentView->setBackgroundColor(Qt::transparent);
    m_mapFrameImageView = new ImageView(QRectF(QPointF(0, 0), kMapParentFrame.size()));
    // Touches on the map's frame art pass through to the map under it.
    m_mapFrameImageView->setUserInteractionEnabled(false);
    m_mapParentView->addSubview(m_mapFrameImageView);
    // All form parts are children of the scroll view, so they move together when editing scrolls
    // it.
    for (View* part : std::initializer_list<View*>{
             m_photoFrameImageView, m_photoImageView, m_iconImageView, m_setDefaultImageButton,
             m_titleTextField, m_tagTextField, m_modifiedDateLabel, m_starButton,
             m_descriptionFrameImageView, m_descriptionTextView, m_mapParentView}) {
        m_scrollView->addSubview(part);
    }

    m_topbarBGImageView = new ImageView(albumedit::kTopBarFrame);
    root->addSubview(m_topbarBGImageView);
    m_topbarTitleLabel = albumedit::makeTopBarTitle(albumedit::kTopBarTitleFrame, {});
    root->addSubview(m_topbarTitleLabel);
    m_backButton = new Button(albumedit::kTopBarLeftButtonFrame);
    m_saveButton = new Button(albumedit::kTopBarRightButtonFrame);
    root->addSubview(m_backButton);
    root->addSubview(m_saveButton);
    setView(root);
}

// Only sets texts and images; the data of the photo is filled in by viewDidLoad.
void AlbumImageEditInfoController::loadUI() {
    m_topbarTitleLabel->setText(localizedString(QStringLiteral("Edit Photo Info")));
    m_bgImageView->setImage(albumedit::styledJpegImage(QStringLiteral("AlbumBrowser/al_all_bk1")));
    const std::shared_ptr<AlbumFolderDO> album = m_delegate ? m_delegate->albumOfPhoto() : nullptr;
    // The top bar takes the album's colour; with no delegate or no album an empty colour name is
    // passed.
    m_topbarBGImageView->setImage(
        albumedit::folderTitleImage(album ? album->colorType() : QString()));
    m_backButton->setImageForState(albumedit::styledImage(QStringLiteral("AlbumBrowser/al_fh_btn")),
                                   ControlState::Normal);
    m_saveButton->setImageForState(albumedit::styledImage(QStringLiteral("FacTopBar/fa_yy_btn")),
                                   ControlState::Normal);
    m_photoFrameImageView->setImage(
        albumedit::styledImage(QStringLiteral("AlbumBrowser/al_xpsz_xpk")));
    m_descriptionFrameImageView->setImage(
        albumedit::styledImage(QStringLiteral("AlbumBrowser/al_xpsz_js_bg")));
    m_mapFrameImageView->setImage(
        albumedit::styledImage(QStringLiteral("AlbumBrowser/al_xpsz_xk")));
    m_iconImageView->setImage(
        albumedit::styledImage(QStringLiteral("AlbumBrowser/al_xpsz_qb_btn")));
    m_setDefaultImageButton->setTitleForState(localizedString(QStringLiteral("Set as Cover")),
                                              ControlState::Normal);
}

void AlbumImageEditInfoController::viewDidLoad() {
    // No cover change is pending when the form opens; only a positive ID is applied by Save.
    m_editingAlbumIconID = -1;
    loadUI();
    m_starButton->initButton();

    if (m_delegate) {
        m_selectedImage = m_delegate->imageForEdit();
    }
    const std::shared_ptr<AlbumPhotoDO> record =
        m_selectedImage ? m_selectedImage->photo() : nullptr;
    if (record) {
        // A null title, tag or date leaves the field as built, empty.
        if (!record->pTitle().isNull()) {
            m_titleTextField->setText(record->pTitle());
        }
        if (!record->pTag().isNull()) {
            m_tagTextField->setText(record->pTag());
        }
        const QString date = record->pModifyDate();
        if (!date.isNull()) {
            m_modifiedDateLabel->setText(
                date.size() > kShownDateLength ? date.left(kShownDateLength) : date);
        }
        // An empty description shows the placeholder instead, and the flag keeps it from being
        // saved.
        if (!record->pDescription().isEmpty()) {
            m_descriptionTextView->setText(record->pDescription());
            m_descriptionTextView->setTextColor(kTextColor);
        } else {
            showDescriptionPlaceholder();
        }
        if (!m_selectedImage->iconImage().isNull()) {
            m_photoImageView->setImage(m_selectedImage->iconImage());
        }
        // A star text that is not a number reads as 0 stars.
        m_starButton->setStar(record->pStar().toInt());
        const std::shared_ptr<AlbumFolderDO> album = m_delegate->albumOfPhoto();
        // When the photo is already the album's cover, the Set as Cover button and its art are
        // hidden.
        const bool isCover = album && record->pID() == album->iconID();
        m_setDefaultImageButton->setHidden(isCover);
        m_iconImageView->setHidden(isCover);
        // The form edits this copy; the shown record changes only after a successful save.
        m_editingPhoto = record->copy();
    } else {
        showDescriptionPlaceholder();
    }

    // The keyboard bar is added to the root view, not the scroll view, so it does not scroll with
    // the form.
    m_keyboardTabbar = new PublicKeyboardTabBar(kKeyboardBarFrame);
    m_keyboardTabbar->setBackgroundColor(Qt::transparent);
    m_keyboardTabbar->setDelegate(this);
    view()->addSubview(m_keyboardTabbar);
    m_descriptionTextView->setFont(Font::systemFontOfSize(13));

    // The map is one view shared across forms; a pin left by an earlier form is removed before
    // this form's place is shown.
    m_mapContainerView = &AlbumMapView::sharedAlbumMapView();
    m_mapContainerView->setMapviewFrame(kMapFrame);
    m_mapContainerView->removeAnnotation();
    // Must come before initAnnotation, which reads the place through annotationLocation on its
    // delegate.
    m_mapContainerView->setDelegate(this);
    m_mapContainerView->setClipsToBounds(true);
    // The frame lies behind the map, showing round its edge: over it, it would hide the map's
    // Add button.
    m_mapParentView->insertSubviewAboveSubview(m_mapContainerView, m_mapFrameImageView);
    m_mapContainerView->initAnnotation();
    // Inserting the map may raise it over the bar, so the bar is brought back to the top.
    view()->bringSubviewToFront(m_keyboardTabbar);

    m_titleTextField->setDelegate(this);
    m_tagTextField->setDelegate(this);
    m_descriptionTextView->setDelegate(this);
    m_backButton->addTarget(
        this, [this] { backButtonClicked(); }, ControlEvent::TouchUpInside);
    m_saveButton->addTarget(
        this, [this] { saveButtonClicked(); }, ControlEvent::TouchUpInside);
    m_setDefaultImageButton->addTarget(
        this, [this] { setDefaultImageButtonClicked(); }, ControlEvent::TouchUpInside);
}

void AlbumImageEditInfoController::showDescriptionPlaceholder() {
    m_descriptionShowsPlaceholder = true;
    m_descriptionTextView->setText(localizedString(QStringLiteral("Description...")));
    m_descriptionTextView->setTextColor(kPlaceholderColor);
}

QString AlbumImageEditInfoController::descriptionText() const {
    // While the placeholder shows, the description counts as empty, whatever the view's text is.
    return m_descriptionShowsPlaceholder ? QString() : m_descriptionTextView->text();
}

// Answers the map with the coordinates of the edited copy; with no record there is no place at
// all.
std::optional<LocationCoordinate2D> AlbumImageEditInfoController::annotationLocation() {
    if (!m_editingPhoto) {
        return std::nullopt;
    }
    const auto latitude = AlbumPhotoDO::coordinateValue(m_editingPhoto->platitude());
    const auto longitude = AlbumPhotoDO::coordinateValue(m_editingPhoto->plongitude());
    // A missing or unreadable text stands for no position.
    return LocationCoordinate2D{latitude.value_or(AlbumMapView::kNoLocation),
                                longitude.value_or(AlbumMapView::kNoLocation)};
}

// Return moves focus from title to tag to description; the description field has no next step.
bool AlbumImageEditInfoController::textFieldShouldReturn(TextField* textField) {
    if (textField == m_titleTextField) {
        m_tagTextField->becomeFirstResponder();
    } else if (textField == m_tagTextField) {
        m_descriptionTextView->becomeFirstResponder();
    }
    return true;
}

void AlbumImageEditInfoController::textFieldDidBeginEditing(TextField* textField) {
    m_keyboardTabbar->setResponder(textField);
}

// On the first edit the placeholder text is cleared and the flag dropped, so what the user types
// is saved even if it matches the placeholder.
bool AlbumImageEditInfoController::textViewShouldBeginEditing(TextView* textView) {
    if (m_descriptionShowsPlaceholder) {
        m_descriptionShowsPlaceholder = false;
        textView->setText(QString());
        textView->setTextColor(kTextColor);
    }
    beginDescriptionAnimation();
    // The text view takes its editing frame here, while the scroll and map move in the animation
    // above.
    textView->setFrame(kDescriptionEditFrame);
    textView->setContentSize(kDescriptionContentSize);
    return true;
}

void AlbumImageEditInfoController::textViewDidBeginEditing(TextView* textView) {
    m_keyboardTabbar->setResponder(textView);
}

void AlbumImageEditInfoController::beginDescriptionAnimation() {
    Animation::animate(kAnimationSeconds, [this] {
        m_scrollView->setContentSize(kEditingContentSize);
        m_scrollView->setContentOffset(kEditingContentOffset);
        moveY(m_mapParentView, kMapEditY);
    });
}

// Only the text view's frame and scroll are restored here; the scroll view and map return in
// keyboardTabbarWillDismiss.
void AlbumImageEditInfoController::textViewDidEndEditing(TextView* textView) {
    Animation::animate(kDefaultAnimationSeconds, [textView] {
        textView->setFrame(kDescriptionRestFrame);
        textView->setContentSize(kDescriptionContentSize);
        textView->setContentOffset(QPointF(0, 0));
    });
}

void AlbumImageEditInfoController::keyboardTabbarWillDismiss() {
    // A description of only spaces or line breaks is replaced by the placeholder, so Save stores
    // it as empty.
    if (m_descriptionTextView->text().trimmed().isEmpty()) {
        showDescriptionPlaceholder();
    }
    Animation::animate(kAnimationSeconds, [this] {
        m_scrollView->setContentSize(kRestingContentSize);
        m_scrollView->setContentOffset(QPointF(0, 0));
        moveY(m_mapParentView, kMapRestY);
    });
}

// Only records the choice and hides the button; the album is changed in saveButtonClicked, after
// the photo is saved.
void AlbumImageEditInfoController::setDefaultImageButtonClicked() {
    if (!m_editingPhoto) {
        return;
    }
    m_editingAlbumIconID = m_editingPhoto->pID();
    m_setDefaultImageButton->setHidden(true);
    m_iconImageView->setHidden(true);
}

void AlbumImageEditInfoController::backButtonClicked() {
    if (NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

// With no record to edit, Save acts as Back.
void AlbumImageEditInfoController::saveButtonClicked() {
    if (!m_editingPhoto) {
        backButtonClicked();
        return;
    }
    m_editingPhoto->setPTitle(m_titleTextField->text());
    m_editingPhoto->setPTag(m_tagTextField->text());
    m_editingPhoto->setPDescription(descriptionText());
    m_editingPhoto->setPStar(QString::number(m_starButton->star()));
    // Without the map the location is saved as the no-location pair, the same pair the map gives
    // when no pin is placed.
    const LocationCoordinate2D location =
        m_mapContainerView
            ? m_mapContainerView->getCurrentLocation()
            : LocationCoordinate2D{AlbumMapView::kNoLocation, AlbumMapView::kNoLocation};
    AlbumService service;
    if (!service.updatePhotoWithLocation(m_editingPhoto, location.latitude, location.longitude)) {
        // The form stays with everything entered, so the user can try again or go back.
        auto* alert =
            new AlertView(localizedString(QStringLiteral("Warn")),
                          localizedString(QStringLiteral("album_photo_info_save_failed_msg")),
                          nullptr, localizedString(QStringLiteral("OK")), {});
        alert->show();
        return;
    }
    // After the store accepts the save, the fields are mirrored into the record the opener shows;
    // the coordinates are read back from the copy after the service call.
    if (const std::shared_ptr<AlbumPhotoDO> shown =
            m_selectedImage ? m_selectedImage->photo() : nullptr) {
        shown->setPTitle(m_editingPhoto->pTitle());
        shown->setPTag(m_editingPhoto->pTag());
        shown->setPDescription(m_editingPhoto->pDescription());
        shown->setPStar(m_editingPhoto->pStar());
        shown->setPlatitude(m_editingPhoto->platitude());
        shown->setPlongitude(m_editingPhoto->plongitude());
    }
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.postNotificationName(albumnames::NOTIFICATION_RELOAD_PHOTOS);
    const std::shared_ptr<AlbumFolderDO> album = m_delegate ? m_delegate->albumOfPhoto() : nullptr;
    // The cover is changed only after the photo is saved; its failure is logged and the form still
    // closes.
    if (m_editingAlbumIconID > 0 && album) {
        if (service.updateAlbumWithIcon(album, m_editingAlbumIconID)) {
            album->setIconID(m_editingAlbumIconID);
            center.postNotificationName(shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS);
        } else {
            log(QStringLiteral("The album's cover could not be changed"));
        }
    }
    backButtonClicked();
}
