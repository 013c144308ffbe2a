/*
 * Builds the sheet's dimmed cover and its bottom board in loadView. In viewDidLoad it hides or
 * recentres parts according to the data source, connects all six buttons to buttonsActions, and
 * slides the board up. buttonsActions sends each tap to one export path: a system-album save on a
 * worker, filing into an album picked in a modal picker, mail through a MailUIUtil made on first
 * use, or the Facebook sharer. Done tells the delegate it was clicked, and every other path except
 * Facebook reports its button index to the delegate. slideBoardBy sets m_animation and its
 * completion clears it, so taps during a slide do nothing; Done slides the board down and only
 * then closes the sheet.
 */
#include "share/container/PubExportViewController.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <memory>

#include "album/AlbumNames.h"
#include "album/edit/AlbumSelectController.h"
#include "album/store/AlbumService.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Worker.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/SavedPhotosAlbum.h"
#include "platform/ui/Animation.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "share/ShareNames.h"
#include "share/container/MailUIUtil.h"
#include "share/services/PstSharer.h"
#include "shell/ShellNames.h"
#include "shell/image/COImage.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubLoadingView.h"
#include "shell/widgets/PubPresentModalMng.h"

using namespace platform;

namespace {

// The sheet covers the application frame (dimmed, so the screen below takes no touches); the
// board lies along its bottom: the title and Done on top, then two rows of big buttons with
// captions. The board stays low enough that the box saying the picture was saved, centred on the
// screen, never lies over it.
constexpr QSizeF kSheetSize(320, 480);
// Black at alpha 110 of 255, so the screen below shows through, darkened.
const QColor kSheetDim(0, 0, 0, 110);
// The board's height is also the distance it slides, both at the start and on Done.
constexpr QSizeF kBoardSize(320, 170);
constexpr QRectF kTitleFrame(32, 6, 232, 22);
constexpr QRectF kDoneButtonFrame(282, 2, 32, 32);
constexpr QSizeF kButtonSize(48, 48);
// The first-row buttons span y 34–82 and their captions y 83–97. The second row therefore starts
// right below, at 98, and its captions end at 161, inside the 170-high board.
constexpr qreal kFirstRowY = 34;
constexpr qreal kSecondRowY = 98;
// These are the left edges of the three columns. With 48-wide buttons the centres fall at 60, 160
// and 260, which are 100 apart, the same as kCaptionWidth, so captions in neighbouring columns
// just meet.
constexpr qreal kColumnXs[] = {36, 136, 236};
constexpr qreal kCaptionGap = 1;
constexpr qreal kCaptionWidth = 100;
constexpr qreal kCaptionHeight = 14;
constexpr qreal kCaptionFontSize = 12;
const QColor kTitleColor(0x4a, 0x2c, 0x14);
const QColor kCaptionColor(0x5a, 0x36, 0x18);

// These three notices are posted, in this order, only after a picture has been filed into an
// album.
const QLatin1String kReloadNotices[] = {shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS,
                                        albumnames::NOTIFICATION_RELOAD_ALBUM,
                                        albumnames::NOTIFICATION_RELOAD_PHOTOS};

// Looks up themed art by name through the shared style manager.
QImage styled(const char* name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(QString::fromLatin1(name));
}

// Places a caption centred under a button frame, kCaptionGap below it. For example, cell(0, 34)
// gives the label QRectF(10, 83, 100, 14). Long text shrinks to fit the width.
Label* makeCaption(View* board, const QRectF& buttonFrame, const char* key) {
    auto* label =
        new Label(QRectF(buttonFrame.center().x() - kCaptionWidth / 2,
                         buttonFrame.bottom() + kCaptionGap, kCaptionWidth, kCaptionHeight));
    label->setText(localizedString(QString::fromLatin1(key)));
    label->setFont(Font::boldSystemFontOfSize(kCaptionFontSize));
    label->setTextColor(kCaptionColor);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(QColor());
    label->setAdjustsFontSizeToFitWidth(true);
    board->addSubview(label);
    return label;
}

Button* makeButton(View* board, const QRectF& frame, const char* art) {
    auto* button = new Button(frame);
    // The art is drawn to the button's size.
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Fill);
    button->setContentVerticalAlignment(ContentVerticalAlignment::Fill);
    const QString name = QString::fromLatin1(art);
    button->setImageForState(styled(art), ControlState::Normal);
    const QImage pressed =
        PublicStyleManager::sharedPublicStyleManager().getStyledImage(name + QLatin1Char('1'));
    // A null image means there is no pressed variant under the name with '1' appended, and the
    // highlighted image is then left unset.
    if (!pressed.isNull()) {
        button->setImageForState(pressed, ControlState::Highlighted);
    }
    board->addSubview(button);
    return button;
}

// Returns the frame of a button in column 0, 1 or 2 whose top is at y; column must be one of those
// three.
QRectF cell(int column, qreal y) {
    return QRectF(QPointF(kColumnXs[column], y), kButtonSize);
}

// Keeps the view's vertical centre and puts it at the horizontal centre of `width`.
void centreHorizontally(View* view, qreal width) {
    view->setCenter(QPointF(width / 2, view->center().y()));
}

}  // namespace

PubExportViewController::PubExportViewController(QObject* parent) : ViewController(parent) {}

PubExportViewController::~PubExportViewController() = default;

void PubExportViewController::loadView() {
    // The screen it covers: the whole window while the status bar is hidden (the editor).
    const Window* window = Window::keyWindow();
    // Without a key window, the fixed 320×480 size is used.
    const QSizeF sheet = window ? window->applicationFrame().size() : kSheetSize;
    auto* root = new View(QRectF(QPointF(), sheet));
    root->setBackgroundColor(kSheetDim);
    // The board sits flush with the bottom of the sheet; on a 480-high sheet its top is at 480 −
    // 170 = 310.
    m_controlBoardView =
        new View(QRectF(QPointF(0, sheet.height() - kBoardSize.height()), kBoardSize));
    // The background art fills the board and is added first, so the buttons and labels are drawn
    // over it.
    m_controlBoardBgImageView = new ImageView(m_controlBoardView->bounds());
    m_controlBoardView->addSubview(m_controlBoardBgImageView);

    // The title's text is set later, in viewDidLoad.
    m_exportTitleLable = new Label(kTitleFrame);
    m_exportTitleLable->setFont(Font::boldSystemFontOfSize(17));
    m_exportTitleLable->setTextColor(kTitleColor);
    m_exportTitleLable->setBackgroundColor(QColor());
    m_controlBoardView->addSubview(m_exportTitleLable);

    View* board = m_controlBoardView;
    m_albumButton = makeButton(board, cell(0, kFirstRowY), "PubExport/ma_dcjm_xrk_btn");
    m_albumLabel = makeCaption(board, cell(0, kFirstRowY), "PubExport_Album");
    m_docButton = makeButton(board, cell(1, kFirstRowY), "PubExport/ma_dcjm_xc_btn");
    m_docLabel = makeCaption(board, cell(1, kFirstRowY), "PubExport_Doc");
    m_facebookButton = makeButton(board, cell(2, kFirstRowY), "PubExport/ma_dcjm_btn");
    m_faceBookLable = makeCaption(board, cell(2, kFirstRowY), "PubExport_Facebook");
    m_mailButton = makeButton(board, cell(0, kSecondRowY), "PubExport/ma_dcjm_fx_btn");
    m_mailLable = makeCaption(board, cell(0, kSecondRowY), "PubExport_Mail");
    m_twitterButton = makeButton(board, cell(1, kSecondRowY), "PubExport/ma_dcjm_ear_btn");
    m_twitterLable = makeCaption(board, cell(1, kSecondRowY), "SNS");
    // Done has its own frame in the top-right corner of the board and no caption.
    m_doneButton = makeButton(board, kDoneButtonFrame, "PubExport/ma_dcjm_qx_btn");
    // The board is added only once all its parts exist; viewDidLoad then moves it out of sight
    // before the first slide.
    root->addSubview(m_controlBoardView);
    setView(root);
}

void PubExportViewController::viewDidLoad() {
    PubExportViewControllerDatasource* source = m_datasource.get();
    // Parts are hidden only when a data source is present and answers false; with no data source,
    // all five export buttons stay.
    if (source && !source->isExportToDocumnet()) {
        for (View* part : std::initializer_list<View*>{m_docButton, m_docLabel, m_twitterButton,
                                                       m_twitterLable}) {
            part->setHidden(true);
        }
        // With the middle column gone, the album and mail pairs move to the sheet's horizontal
        // centre and keep their rows. On a 320-wide sheet, their centres move from x = 60 to x =
        // 160.
        const qreal width = view()->bounds().width();
        for (View* part :
             std::initializer_list<View*>{m_albumButton, m_albumLabel, m_mailButton, m_mailLable}) {
            centreHorizontally(part, width);
        }
    }
    m_controlBoardBgImageView->setImage(styled("PubExport/ma_dcjm_bg"));
    m_exportTitleLable->setText(localizedString(QStringLiteral("PubExport_Title")));
    // Each button passes itself to buttonsActions, which tells them apart by comparing pointers.
    for (Button* button : {m_doneButton.data(), m_albumButton.data(), m_docButton.data(),
                           m_facebookButton.data(), m_mailButton.data(), m_twitterButton.data()}) {
        button->addTarget(
            this, [this, button] { buttonsActions(button); }, ControlEvent::TouchUpInside);
    }
    // Escape is the sheet's Cancel (its done button).
    CoveringView::hold(view(), [this] { buttonsActions(m_doneButton); });

    // The board starts out of sight below and rises by its own height.
    const qreal height = m_controlBoardView->frame().height();
    // The board first drops by its own height, for example from y = 310 to y = 480, so the slide
    // of −170 returns it exactly to where loadView placed it.
    m_controlBoardView->setFrame(m_controlBoardView->frame().translated(0, height));
    slideBoardBy(-height, {});
}

// Moves the board by dy with an ease-in animation of kSlideSeconds, then runs `then`. Both
// closures hold QPointers, so a board or sheet destroyed mid-slide is skipped rather than touched.
void PubExportViewController::slideBoardBy(qreal dy, std::function<void()> then) {
    const QPointer<View> board = m_controlBoardView;
    const QPointer<PubExportViewController> self(this);
    m_animation = true;
    Animation::animate(
        kSlideSeconds,
        [board, dy] {
            if (board) {
                board->setFrame(board->frame().translated(0, dy));
            }
        },
        [self, then = std::move(then)](bool) {
            // If the sheet is gone by completion, neither the flag nor `then` is touched.
            if (!self) {
                return;
            }
            self->m_animation = false;
            if (then) {
                then();
            }
        },
        Animation::Curve::EaseIn);
}

// Does nothing when no delegate is set.
void PubExportViewController::tellDelegate(int index) {
    if (PubExportViewControllerDelegate* answers = m_delegate.get()) {
        answers->didClickButtonAtIndex(index);
    }
}

void PubExportViewController::buttonsActions(Button* sender) {
    // Taps are dropped while a slide runs, which also keeps Done from starting a second closing
    // slide.
    if (m_animation || sender == nullptr) {
        return;
    }
    if (sender == m_doneButton) {
        // The delegate hears didClickCancel at once, before the closing slide ends; closeSheet
        // runs only once the slide completes.
        slideBoardBy(m_controlBoardView->frame().height(), [this] { closeSheet(); });
        if (PubExportViewControllerDelegate* answers = m_delegate.get()) {
            answers->didClickCancel();
        }
    } else if (sender == m_albumButton) {
        saveToSystemAlbum();
        tellDelegate(PubExportViewControllerDelegate::kSystemAlbumButtonIndex);
    } else if (sender == m_docButton) {
        openAlbumPicker();
        tellDelegate(PubExportViewControllerDelegate::kAlbumButtonIndex);
    } else if (sender == m_facebookButton) {
        // Facebook reports no index to the delegate.
        exportToFaceBook();
    } else if (sender == m_twitterButton) {
        // The share button does nothing here itself; the delegate's handler for kSnsButtonIndex is
        // its only effect.
        tellDelegate(PubExportViewControllerDelegate::kSnsButtonIndex);
    } else if (sender == m_mailButton) {
        sendEmail();
        tellDelegate(PubExportViewControllerDelegate::kMailButtonIndex);
    }
}

void PubExportViewController::closeSheet() {
    PubPresentModalMng& presenter = PubPresentModalMng::sharedPubPresentModalMng();
    // The sheet dismisses only when it is the presenter's current controller, so it never closes
    // another screen that has replaced it.
    if (presenter.curController() == this) {
        presenter.dismissControler(PubPresentModalMngAnimType_None);
    }
}

// --- The system photo album ---

void PubExportViewController::saveToSystemAlbum() {
    PubExportViewControllerDatasource* source = m_datasource.get();
    // Asked here, on the main thread: the data source's picture may live in screens and models
    // that no worker may touch. A null picture means the data source has told the user why.
    const QImage picture = source ? source->imageForExport() : QImage();
    // With no picture, no overlay is shown and no worker starts.
    if (picture.isNull()) {
        return;
    }
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbum")));
    // The result is shared between the worker closure that fills it and the completion that reads
    // it.
    auto result = std::make_shared<SavedPhotosAlbum::SaveResult>();
    const QPointer<PubExportViewController> self(this);
    // No owner: the overlay must be answered even when the sheet went meanwhile.
    Worker::start(
        nullptr,
        [picture, result](WorkerToken&) { *result = SavedPhotosAlbum::saveImage(picture); },
        [self, result] {
            // Success is passed on as an empty string, the convention
            // imageDidFinishSavingWithError follows.
            const QString error = result->saved ? QString() : result->error;
            if (self) {
                self->imageDidFinishSavingWithError(error);
            } else {
                // The sheet is gone, so the same done or failed message is shown here, letting the
                // overlay started above still finish.
                PubLoadingView::sharedPubLoadingView().showMessageWithDoneButton(localizedString(
                    error.isEmpty() ? QStringLiteral("PubExport_SavePhotoToSysAlbumDone")
                                    : QStringLiteral("PubExport_SavePhotoToSysAlbumFailed")));
                PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
            }
        });
}

// Shows the failed or done message with a Done button, then asks the overlay to dismiss. Failures
// are also logged.
void PubExportViewController::imageDidFinishSavingWithError(const QString& error) {
    PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
    if (!error.isEmpty()) {
        log(QStringLiteral("Error: %1").arg(error));
        loading.showMessageWithDoneButton(
            localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbumFailed")));
    } else {
        loading.showMessageWithDoneButton(
            localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbumDone")));
    }
    loading.dismissLoadingViewWithMessage();
}

// --- Own albums ---

void PubExportViewController::openAlbumPicker() {
    // A picker that is already showing is not opened again.
    if (presentedViewController() != nullptr) {
        return;
    }
    auto* picker = ClassRegistry::create<AlbumSelectController>(albumnames::kAlbumSelectController);
    // When no picker class is registered, nothing opens, but buttonsActions still reports the
    // index.
    if (!picker) {
        return;
    }
    picker->setDelegate(this);
    // The picker is wrapped in a navigation controller, and the chosen album comes back through
    // albumSelectedWithController.
    presentModalViewControllerAnimated(new NavigationController(picker), true);
}

void PubExportViewController::albumSelectedWithController(
    const std::shared_ptr<AlbumFolderDO>& album, AlbumSelectController* controller) {
    Q_UNUSED(controller);
    if (m_filing) {
        return;  // the filing in progress serves events; a second tap must not file twice
    }
    PubExportViewControllerDatasource* source = m_datasource.get();
    const QImage picture = source ? source->imageForExport() : QImage();
    // With no picture, the picker is simply closed.
    if (picture.isNull()) {
        dismissModalViewControllerAnimated(true);
        return;
    }
    m_filing = true;
    PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
    loading.showMessageWithIndicator(localizedString(QStringLiteral("PubExport_SaveToAlbum")));
    auto photo = COImage::create();
    photo->setOriginImage(picture);
    const QPointer<PubExportViewController> self(this);
    // The import runs on this thread. The sheet may be destroyed while it runs, so the QPointer
    // taken just before is checked after it.
    const bool filed = AlbumService().importPhotoIntoAlbum(photo, album);
    loading.dismissLoadingViewWithMessage();
    // If the sheet has gone, m_filing and the picker are left as they are.
    if (!self) {
        return;
    }
    m_filing = false;
    dismissModalViewControllerAnimated(true);
    // A failed filing is logged and shown in an alert, and returns before any reload notice is
    // posted.
    if (!filed) {
        log(QStringLiteral("Error: the picture could not be filed into the album"));
        auto* alert =
            new AlertView(localizedString(QStringLiteral("PubExport_SaveToAlbumFailedTitle")),
                          localizedString(QStringLiteral("PubExport_SaveToAlbumFailed")), nullptr,
                          localizedString(QStringLiteral("OK_BUTTON")), {});
        alert->show();
        return;
    }
    // The reload notices are posted only after a successful filing.
    for (const QLatin1String& notice : kReloadNotices) {
        NotificationCenter::defaultCenter().postNotificationName(QString(notice));
    }
}

// --- Mail ---

void PubExportViewController::sendEmail() {
    // The mail helper is made once, with this sheet as its parent, source and delegate, and is
    // reused on later taps.
    if (!m_mailVController) {
        m_mailVController = new MailUIUtil(this);
        m_mailVController->setMailSource(this);
        m_mailVController->setMailDelegate(this);
    }
    // Queued, so showSendMailUI runs after the current tap's handling has returned rather than
    // inside it.
    QMetaObject::invokeMethod(m_mailVController, &MailUIUtil::showSendMailUI, Qt::QueuedConnection);
}

QString PubExportViewController::getSubject() {
    return localizedString(QStringLiteral("MAIL_SUBJECT"));
}

QString PubExportViewController::getContent() {
    return localizedString(QStringLiteral("MAIL_CONTENT"));
}

QList<MailAttachInfo> PubExportViewController::getAttachInfos() {
    PubExportViewControllerDatasource* source = m_datasource.get();
    const QString path = source ? source->photoPathForExport() : QString();
    // With no path from the data source, the mail goes without an attachment; otherwise it carries
    // one attachment of type image/jpg.
    if (path.isEmpty()) {
        return {};
    }
    return {MailAttachInfo(path, QStringLiteral("image/jpg"))};
}

void PubExportViewController::showMailUI(MailComposeViewController* composer) {
    // The helper hands its composer over here, and it is shown modally over the sheet.
    presentModalViewControllerAnimated(composer, true);
}

void PubExportViewController::showResultandDoEnd(const QString& result,
                                                 MailComposeViewController* picker) {
    Q_UNUSED(picker);
    // The helper's result text is shown in an alert while the composer is dismissed.
    auto* alert = new AlertView(localizedString(QStringLiteral("MAIL_STATUS")), result, this,
                                localizedString(QStringLiteral("OK_BUTTON")), {});
    alert->show();
    dismissModalViewControllerAnimated(true);
}

// --- Facebook ---

void PubExportViewController::exportToFaceBook() {
    PstSharer* sharer = PstSharer::sharerWithClassName(sharenames::kPstFacebook);
    // When no Facebook sharer can be made, the tap does nothing.
    if (!sharer) {
        return;
    }
    // The sharer runs its own sign-in, sending and messages; it lives as long as the sheet.
    sharer->setParent(this);
    PstShareItem item;
    item.shareType = PstShareType::Image;
    PubExportViewControllerDatasource* source = m_datasource.get();
    // The picture is read at tap time, and a null image is still passed to the sharer.
    item.image = source ? source->imageForExport() : QImage();
    // Every %@ in the localized message is replaced with the application's display name.
    item.title = localizedString(QStringLiteral("export_msg"))
                     .replace(QStringLiteral("%@"), QGuiApplication::applicationDisplayName());
    sharer->setItem(item);
    sharer->share();
}
