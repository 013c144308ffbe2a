/*
 * Runs the sheet where the user chooses where a picture comes from. A board with album, camera,
 * document and back buttons falls in from above the screen with a damped bounce, and it flies back
 * up when the sheet finishes. The album and camera buttons present the image picker and the
 * document button presents an AlbumSelectController, whose photo answer arrives in photoSelected.
 * Either path reads the picture into a COImage held in m_coImg, and after the fly-up
 * imagePickerControllerDismissed hands that model to the delegate. Back flies the board up and
 * tells the delegate the user cancelled.
 */
#include "album/edit/PubEntranceViewController.h"

#include <QLocale>

#include <cmath>

#include "album/edit/AlbumEditSupport.h"
#include "album/edit/AlbumSelectController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/widgets/PubLoadingView.h"

using namespace platform;

namespace {

// The sheet covers the screen (dimmed) so that the screen below takes no touches; the board
// lies along its top.
constexpr QRectF kSheetFrame(0, 0, 320, 480);
const QColor kSheetDim(0, 0, 0, 110);
constexpr QRectF kBoardFrame(0, 0, 320, 140);
constexpr QRectF kTitleFrame(34, 10, 230, 26);
constexpr QRectF kBackButtonFrame(280, 6, 32, 32);
constexpr QRectF kAlbumButtonFrame(28, 44, 64, 64);
constexpr QRectF kCameraButtonFrame(128, 44, 64, 64);
constexpr QRectF kDocButtonFrame(228, 44, 64, 64);
// A caption is 100 points wide, centred under its button.
constexpr qreal kCaptionTop = 110;
constexpr qreal kCaptionWidth = 100;
constexpr qreal kCaptionHeight = 20;
// Without a camera the two other sources close up towards the middle.
constexpr qreal kNoCameraShift = 40;
const QColor kTitleColor(0x4a, 0x2c, 0x14);
const QColor kCaptionColor(0x5a, 0x36, 0x18);

constexpr double kFallStepSeconds = 0.12;
constexpr double kFlyUpSeconds = 0.5;
constexpr double kFadeInSeconds = 0.3;
// Each downward step of the bounce is an eighth of the one before; a step under a point ends it.
constexpr qreal kBounceFactor = 0.125;

// The no-location value as a record filed from the camera carries it.
const QString kNoLocationText = QStringLiteral("9999999");

// One location source for the whole process, set through setLocationSource; an empty one means no
// position.
PubEntranceViewController::LocationSource& locationSource() {
    static PubEntranceViewController::LocationSource source;
    return source;
}

Label* makeCaption(const QRectF& buttonFrame, const QString& key) {
    // Centred under its button: the album button's centre, 28 + 32 = 60, gives a caption from x 10
    // to 110.
    auto* label = new Label(QRectF(buttonFrame.center().x() - kCaptionWidth / 2, kCaptionTop,
                                   kCaptionWidth, kCaptionHeight));
    label->setText(localizedString(key));
    label->setFont(Font::boldSystemFontOfSize(13));
    label->setTextColor(kCaptionColor);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

void moveBy(View* view, qreal dx) {
    view->setFrame(view->frame().translated(dx, 0));
}

QString coordinateText(double value) {
    // The shortest text that reads back as the same double, so 31.5 stays "31.5".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

void PubEntranceViewController::setLocationSource(LocationSource source) {
    locationSource() = std::move(source);
}

PubEntranceViewController::PubEntranceViewController(QObject* parent)
    : ViewController(parent), m_pickerKeeper(new QObject(this)) {}

PubEntranceViewController::~PubEntranceViewController() {
    // The overlay belongs to a pick in progress; it must not outlive the sheet.
    if (m_coImg) {
        // m_coImg is non-null only between a successful read and imagePickerControllerDismissed.
        PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    }
}

void PubEntranceViewController::loadView() {
    // A 320 x 480 dimmed root; the board is its child and moves on its own.
    auto* root = new View(kSheetFrame);
    root->setBackgroundColor(kSheetDim);

    m_controlBoardView = new View(kBoardFrame);
    m_controlBoardBgImageView = new ImageView(m_controlBoardView->bounds());
    m_controlBoardView->addSubview(m_controlBoardBgImageView);

    m_titleLabel = new Label(kTitleFrame);
    m_titleLabel->setFont(Font::boldSystemFontOfSize(17));
    m_titleLabel->setTextColor(kTitleColor);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_controlBoardView->addSubview(m_titleLabel);

    m_albumButton = new Button(kAlbumButtonFrame);
    m_cameraButton = new Button(kCameraButtonFrame);
    m_docButton = new Button(kDocButtonFrame);
    m_backButton = new Button(kBackButtonFrame);
    m_albumNameLabel = makeCaption(kAlbumButtonFrame, QStringLiteral("PubEntrance_Album"));
    m_cameraNameLabel = makeCaption(kCameraButtonFrame, QStringLiteral("PubEntrance_Camera"));
    m_docNameLabel = makeCaption(kDocButtonFrame, QStringLiteral("PubEntrance_Doc"));
    for (View* part : std::initializer_list<View*>{m_albumButton, m_albumNameLabel, m_cameraButton,
                                                   m_cameraNameLabel, m_docButton, m_docNameLabel,
                                                   m_backButton}) {
        m_controlBoardView->addSubview(part);
    }
    root->addSubview(m_controlBoardView);
    setView(root);
}

void PubEntranceViewController::viewDidLoad() {
    // A second viewDidLoad keeps the picker and the wiring the first one made.
    if (m_imagePicker) {
        return;
    }
    m_imagePicker = new ImagePickerController(m_pickerKeeper);
    m_imagePicker->setDelegate(this);
    m_imagePicker->setDecoder(&albumedit::decodeLibraryPicture);

    m_controlBoardBgImageView->setImage(
        albumedit::styledImage(QStringLiteral("PubEntrance/ma_drjm_d_bg")));
    m_titleLabel->setText(localizedString(QStringLiteral("PubEntrance_Title")));
    const struct {
        Button* button;
        const char* art;
    } buttons[] = {
        {m_albumButton, "PubEntrance/ma_drjm_xrk_btn"},
        {m_cameraButton, "PubEntrance/ma_drjm_xj_btn"},
        {m_docButton, "PubEntrance/ma_drjm_xc_btn"},
        {m_backButton, "PubEntrance/ma_drjm_qx_btn"},
    };
    for (const auto& entry : buttons) {
        Button* button = entry.button;
        const QString art = QString::fromLatin1(entry.art);
        button->setImageForState(albumedit::styledImage(art), ControlState::Normal);
        // The pressed art is the normal art's name with "1" appended, and it is set only when that
        // image exists.
        const QImage pressed = albumedit::styledImage(art + QLatin1Char('1'));
        if (!pressed.isNull()) {
            button->setImageForState(pressed, ControlState::Highlighted);
        }
        button->addTarget(
            this, [this, button] { buttonsActions(button); }, ControlEvent::TouchUpInside);
    }
    // Escape is the sheet's back button.
    CoveringView::hold(view(), [this] { buttonsActions(m_backButton); });

    // The board starts just above the screen and falls by its own height.
    const qreal height = m_controlBoardView->frame().height();
    m_offsetHeight = -height;
    // m_offsetHeight is now -140 for the 140-point board; fallAnimationStop flips it to +140 for
    // the first step down.
    m_controlBoardView->setFrame(m_controlBoardView->frame().translated(0, -height));

    // Without a camera the album button moves right by 40 and the document button left by 40.
    // Their centres, 100 and 220, then sit evenly around the hidden camera's centre of 160.
    if (!ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera)) {
        m_cameraButton->setHidden(true);
        m_cameraNameLabel->setHidden(true);
        moveBy(m_albumButton, kNoCameraShift);
        moveBy(m_albumNameLabel, kNoCameraShift);
        moveBy(m_docButton, -kNoCameraShift);
        moveBy(m_docNameLabel, -kNoCameraShift);
    }
    // Starts the fall; each step starts the next one from its completion.
    fallAnimationStop();
}

void PubEntranceViewController::fallAnimationStop() {
    // Trace from -140: down 140 (the offset shrinks to 17.5), up 17.5, down 17.5 (shrinks to
    // 2.1875), up 2.1875, down 2.1875 (shrinks to 0.2734), then this test ends it. The net move is
    // 140 down.
    const qreal step = std::abs(m_offsetHeight);
    if (step > 0 && step < 1) {
        // m_animation stays true through the whole bounce, so Back is ignored until here.
        m_animation = false;
        return;
    }
    m_offsetHeight = -m_offsetHeight;
    const qreal dy = m_offsetHeight;
    // Both are held weakly. If the board or the sheet is destroyed before a step ends, that step's
    // move or the next step is skipped.
    const QPointer<View> board = m_controlBoardView;
    const QPointer<PubEntranceViewController> self(this);
    m_animation = true;
    Animation::animate(
        kFallStepSeconds,
        [board, dy] {
            if (board) {
                board->setFrame(board->frame().translated(0, dy));
            }
        },
        [self](bool) {
            if (self) {
                self->fallAnimationStop();
            }
        },
        Animation::Curve::Linear);
    // Only a downward step shrinks the offset, so each up-and-down pair has the same size and the
    // board ends at its full fall.
    if (dy > 0) {
        m_offsetHeight *= kBounceFactor;
    }
}

void PubEntranceViewController::flyUpAnimationWith(std::function<void()> then) {
    const QPointer<View> board = m_controlBoardView;
    const QPointer<PubEntranceViewController> self(this);
    // Cleared by the caller's `then`, so Back is ignored while the board flies up.
    m_animation = true;
    Animation::animate(
        kFlyUpSeconds,
        [board] {
            if (board) {
                QRectF frame = board->frame();
                // Places the board wholly above the screen from wherever it is.
                frame.moveTop(-frame.height());
                board->setFrame(frame);
            }
        },
        [self, then = std::move(then)](bool) {
            // `then` runs only if the sheet still exists when the animation completes.
            if (self && then) {
                then();
            }
        },
        Animation::Curve::EaseIn);
}

void PubEntranceViewController::buttonsActions(Button* sender) {
    if (sender == nullptr) {
        return;
    }
    if (sender == m_albumButton) {
        presentImagePicker(ImagePickerController::SourceType::PhotoLibrary);
    } else if (sender == m_cameraButton) {
        // Checked again on the tap: if the camera is not available, nothing is presented.
        if (ImagePickerController::isSourceTypeAvailable(
                ImagePickerController::SourceType::Camera)) {
            presentImagePicker(ImagePickerController::SourceType::Camera);
        }
    } else if (sender == m_docButton) {
        presentAlbumPicker();
    } else if (sender == m_backButton) {
        // A tap while the board moves is ignored, so no fly-up starts over a running one.
        if (m_animation) {
            return;  // the board is still moving
        }
        flyUpAnimationWith([this] {
            if (PubEntranceViewControllerDelegate* delegate = m_delegate.get()) {
                delegate->entranceViewControllerDidCancel(this);
            }
            m_animation = false;
        });
    }
}

void PubEntranceViewController::presentImagePicker(ImagePickerController::SourceType source) {
    if (!m_imagePicker) {
        // Deleted behind the sheet's back: made again rather than leaving the sheet useless.
        m_imagePicker = new ImagePickerController(m_pickerKeeper);
        m_imagePicker->setDelegate(this);
        m_imagePicker->setDecoder(&albumedit::decodeLibraryPicture);
    }
    // Only one presented controller at a time: a tap while either picker is up does nothing.
    if (presentedViewController() != nullptr) {
        return;  // a picker is up already
    }
    m_imagePicker->setSourceType(source);
    // If presenting leaves the picker parented to this sheet, dismissPresented hands it back to
    // the keeper.
    presentModalViewControllerAnimated(m_imagePicker, true);
}

void PubEntranceViewController::presentAlbumPicker() {
    if (presentedViewController() != nullptr) {
        return;
    }
    // A new picker each time. It is wrapped in a navigation controller so that its album list can
    // push the photo grid.
    auto* albums = new AlbumSelectController;
    albums->setDelegate(this);
    presentModalViewControllerAnimated(new NavigationController(albums), true);
}

void PubEntranceViewController::dismissPresented() {
    dismissModalViewControllerAnimated(true);
    // Only an image picker now parented to the sheet is moved back; the album picker is left
    // alone.
    if (m_imagePicker && m_imagePicker->parent() == this) {
        m_imagePicker->setParent(m_pickerKeeper);
    }
}

std::shared_ptr<AlbumPhotoDO> PubEntranceViewController::cameraRecord() {
    // The position comes from the location source at the moment the camera picture is filed.
    auto record = std::make_shared<AlbumPhotoDO>();
    const LocationSource& source = locationSource();
    const std::optional<LocationCoordinate2D> fix = source ? source() : std::nullopt;
    // Without a fix the photo has no position: never 0 N 0 E.
    record->setPlatitude(fix ? coordinateText(fix->latitude) : kNoLocationText);
    record->setPlongitude(fix ? coordinateText(fix->longitude) : kNoLocationText);
    return record;
}

void PubEntranceViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ImagePickerController* picker, const ImagePickerMediaInfo& info) {
    PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
    // The overlay stays up through the read, the fly-up and the hand-over. It goes in
    // imagePickerControllerDismissed, or here when the picture cannot be read.
    loading.showMessageWithIndicator(localizedString(QStringLiteral("PubEntrance_Loading")));

    auto image = COImage::create();
    // Only camera pictures get a new record here.
    if (picker && picker->sourceType() == ImagePickerController::SourceType::Camera) {
        image->setPhoto(cameraRecord());
    }
    // A picture with a file is decoded only as large as the photo it becomes.
    bool read = false;
    if (!info.filePath().isEmpty()) {
        // Events are served while it is decoded; the sheet may go meanwhile.
        const QPointer<PubEntranceViewController> self(this);
        // Checked again: the file may have changed since it was picked.
        read = platform::PhotoLibrary::checkedPictureSize(info.filePath()) &&
               image->setOriginImageWithFile(info.filePath());
        // If the sheet went away during the read, nothing else is touched.
        if (!self) {
            return;
        }
    } else {
        image->setOriginImage(info.originalImage());
        read = !image->originImage().isNull();
    }
    if (!read) {
        loading.dismissLoadingViewWithMessage();
        albumedit::showWarning(QStringLiteral("PubEntrance_PictureUnreadable"));
        return;  // the picker stays for another choice
    }
    // Stored before the fly-up so that its completion can hand the model over.
    m_coImg = image;
    // The fly-up and the picker's dismissal run together; the hand-over waits for the end of the
    // fly-up.
    flyUpAnimationWith([this] { imagePickerControllerDismissed(); });
    dismissPresented();
}

// Cancelling only closes the picker: the sheet stays for another choice.
void PubEntranceViewController::imagePickerControllerDidCancel(ImagePickerController* picker) {
    (void)picker;
    dismissPresented();
}

void PubEntranceViewController::photoSelected(const std::shared_ptr<AlbumPhotoDO>& photo) {
    if (!photo) {
        return;
    }
    auto image = COImage::create();
    // The album photo's record goes on the model, and the picture is read from the path
    // getModifyImagePath gives.
    image->setPhoto(photo);
    // Events are served while it is decoded; the sheet may go meanwhile.
    const QPointer<PubEntranceViewController> self(this);
    const bool read = image->setOriginImageWithFile(photo->getModifyImagePath());
    if (!self) {
        return;
    }
    // An empty picture must never reach the editor: the user is told and may choose another.
    if (!read) {
        log(QStringLiteral("Error: the working file of photo %1 cannot be read").arg(photo->pID()));
        albumedit::showWarning(QStringLiteral("PubEntrance_PhotoMissing"));
        return;
    }
    m_coImg = image;
    // The same ending as a picker pick. dismissPresented closes the album picker's navigation
    // controller.
    flyUpAnimationWith([this] { imagePickerControllerDismissed(); });
    dismissPresented();
}

void PubEntranceViewController::imagePickerControllerDismissed() {
    // The delegate may destroy the sheet in its callback; the members are touched only if the
    // sheet still exists.
    const QPointer<PubEntranceViewController> self(this);
    // The local copy keeps the model alive through the call even if the sheet goes.
    const std::shared_ptr<COImage> image = m_coImg;
    if (PubEntranceViewControllerDelegate* delegate = m_delegate.get(); delegate && image) {
        delegate->entranceViewControllerDidFinishPickingImage(this, image);
    }
    // The overlay goes in every case: an opener that does not listen must not be left under it.
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    if (self) {
        // Cleared so that a later pick starts empty and the destructor finds no pick in progress.
        m_coImg.reset();
        m_animation = false;
    }
}

void PubEntranceViewController::showEntranceOnController(View* view) {
    if (view == nullptr) {
        return;
    }
    View* sheet = this->view();
    // The sheet starts invisible and fades in over 0.3 s on top of the given view; a null view
    // does nothing.
    sheet->setAlpha(0);
    view->addSubview(sheet);
    Animation::animate(kFadeInSeconds, [sheet] { sheet->setAlpha(1); });
}
