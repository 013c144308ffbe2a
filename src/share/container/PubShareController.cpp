/*
 * Builds a dimmed full-screen panel whose board of three share buttons and a back button drops in
 * from above the screen with a shrinking bounce, then flies back up when dismissed. viewDidLoad
 * lifts the board out of sight and starts fallAnimationStop, which calls itself from each
 * animation's completion until the bounce dies out. Every button feeds buttonsActions, which picks
 * the action by comparing the sender with the stored buttons. m_animation stays set while either
 * animation runs. The mail entry goes through a MailUIUtil that asks this controller for the
 * subject, body and attachment and reports back to it.
 */
#include "share/container/PubShareController.h"

#include <QGuiApplication>

#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"
#include "share/ShareNames.h"
#include "share/services/Pst.h"
#include "share/services/PstSharer.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubPresentModalMng.h"

using namespace platform;

namespace {

constexpr qreal kButtonSide = 64;
// The x of each entry's button. Its caption is 100 wide and starts 18 further left, so for x 28
// the caption spans 10 to 110, centred at 60, the same centre as the 64-wide button (28 + 32).
const qreal kColumns[] = {28, 128, 228};
constexpr qreal kButtonY = 60;

QImage art(const char* name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(QString::fromLatin1(name));
}

}  // namespace

PubShareController::PubShareController(QObject* parent) : ViewController(parent) {}

QString PubShareController::recommendationText() {
    return localizedString(QStringLiteral("SHARE_ON_Twitter"))
        .replace(QStringLiteral("%@"), QGuiApplication::applicationDisplayName());
}

void PubShareController::loadView() {
    auto* root = new View(QRectF(0, 0, Window::kScreenWidth, Window::kScreenHeight));
    root->setBackgroundColor(QColor(0, 0, 0, 100));
    auto* board = new View(QRectF(0, 0, Window::kScreenWidth, kBoardHeight), root);
    root->addSubview(board);
    m_controlBoardView = board;
    auto* background = new ImageView(board->bounds(), board);
    board->addSubview(background);
    m_controlBoardBgImageView = background;
    auto* title = new Label(QRectF(0, 16, Window::kScreenWidth, 24), board);
    title->setTextAlignment(TextAlignment::Center);
    title->setFont(Font::boldSystemFontOfSize(17));
    title->setBackgroundColor(Qt::transparent);
    board->addSubview(title);
    m_titleLabel = title;
    const auto entry = [&](int column, QPointer<Button>& button, QPointer<Label>& caption) {
        button = new Button(QRectF(kColumns[column], kButtonY, kButtonSide, kButtonSide), board);
        board->addSubview(button);
        Button* b = button;
        button->addTarget(
            this, [this, b] { buttonsActions(b); }, ControlEvent::TouchUpInside);
        caption =
            new Label(QRectF(kColumns[column] - 18, kButtonY + kButtonSide + 4, 100, 20), board);
        caption->setTextAlignment(TextAlignment::Center);
        caption->setBackgroundColor(Qt::transparent);
        board->addSubview(caption);
    };
    entry(0, m_facebookButton, m_facebookNameLabel);
    entry(1, m_twitterButton, m_twitterNameLabel);
    entry(2, m_mailButton, m_mailNameLabel);
    m_backButton = new Button(QRectF(Window::kScreenWidth - 44, 8, 36, 36), board);
    board->addSubview(m_backButton);
    Button* back = m_backButton;
    m_backButton->addTarget(
        this, [this, back] { buttonsActions(back); }, ControlEvent::TouchUpInside);
    setView(root);
}

void PubShareController::viewDidLoad() {
    m_controlBoardBgImageView->setImage(art("PubEntrance/ma_drjm_d_bg"));
    m_titleLabel->setText(localizedString(QStringLiteral("PubShare_Title")));
    m_facebookButton->setImageForState(art("PubExport/ma_dcjm_btn"), ControlState::Normal);
    m_facebookNameLabel->setText(localizedString(QStringLiteral("PubShare_Facebook")));
    m_twitterButton->setImageForState(art("PubExport/ma_dcjm_rj_btn"), ControlState::Normal);
    m_twitterNameLabel->setText(localizedString(QStringLiteral("PubShare_Twitter")));
    m_mailButton->setImageForState(art("PubExport/ma_dcjm_fx_btn"), ControlState::Normal);
    m_mailNameLabel->setText(localizedString(QStringLiteral("PubShare_Mail")));
    m_backButton->setImageForState(art("PubEntrance/ma_drjm_qx_btn"), ControlState::Normal);
    // Escape is the panel's back button.
    CoveringView::hold(view(), [this] { buttonsActions(m_backButton); });
    // Moves the board up by its own height, so its bottom edge sits at the screen top. It stores
    // -height so that the first fallAnimationStop drops the board by exactly that amount.
    const qreal height = m_controlBoardView->bounds().height();
    m_offsetHeight = static_cast<float>(-height);
    QRectF frame = m_controlBoardView->frame();
    frame.moveTop(frame.top() - height);
    m_controlBoardView->setFrame(frame);
    fallAnimationStop();
}

// Each call flips the sign of m_offsetHeight and animates the board by it. With a board 200 high,
// -200 becomes a drop of 200, stored as 25; then up 25, down 25, stored as 3.125; then up 3.125,
// down 3.125, stored as 0.390625, which lies inside (-1, 1) and ends the chain with m_animation
// cleared. Each move up is undone by the next move down, so the board rests where the first drop
// put it.
void PubShareController::fallAnimationStop() {
    const float p = m_offsetHeight;
    if ((p > 0 && p < 1) || (p < 0 && p > -1)) {
        m_animation = false;
        return;
    }
    m_offsetHeight = -p;
    const qreal move = m_offsetHeight;
    const QPointer<PubShareController> self(this);
    m_animation = true;
    View* board = m_controlBoardView;
    Animation::animate(
        kBounceSeconds,
        [board, move] {
            QRectF frame = board->frame();
            frame.moveTop(frame.top() + move);
            board->setFrame(frame);
        },
        [self](bool) {
            if (self) {
                self->fallAnimationStop();
            }
        },
        Animation::Curve::Linear);
    // Shrinks only after the animation has been given the full move. The current step goes the
    // whole distance, and only the next up-and-down pair uses an eighth of it.
    if (m_offsetHeight > 0) {
        m_offsetHeight *= 0.125F;
    }
}

// The share entries act at any time, even during the bounce. Only the back button is held off by
// m_animation, and it sets the flag itself, so a second tap during the fly-up is ignored too.
void PubShareController::buttonsActions(Button* sender) {
    if (sender == m_facebookButton) {
        shareOnFaceBook();
    } else if (sender == m_twitterButton) {
        shareOnTwitter();
    } else if (sender == m_mailButton) {
        sendEmail();
    } else if (sender == m_backButton && !m_animation) {
        m_animation = true;
        View* board = m_controlBoardView;
        const QPointer<PubShareController> self(this);
        Animation::animate(
            kFlyUpSeconds,
            [board] {
                QRectF frame = board->frame();
                frame.moveTop(-frame.height());
                board->setFrame(frame);
            },
            [self](bool) {
                if (self) {
                    self->flyUpAnimationStoped();
                }
            },
            Animation::Curve::EaseIn);
    }
}

void PubShareController::flyUpAnimationStoped() {
    m_animation = false;
    PubPresentModalMng::sharedPubPresentModalMng().dismissControler(0);
}

void PubShareController::postWith(const QString& sharerClass) {
    PstSharer* sharer = PstSharer::sharerWithClassName(sharerClass);
    if (!sharer) {
        return;
    }
    // The sharer lives as long as the panel; it reports to nobody but itself.
    sharer->setParent(this);
    PstShareItem item;
    item.shareType = PstShareType::Text;
    item.text = recommendationText();
    sharer->setItem(item);
    sharer->share();
}

void PubShareController::shareOnFaceBook() {
    postWith(sharenames::kPstFacebook);
}

void PubShareController::shareOnTwitter() {
    // Only the Twitter entry sets this controller as the helper's root view controller. It does so
    // before the sharer is made, so the setting is in place when share() runs.
    Pst::currentHelper().setRootViewController(this);
    postWith(sharenames::kPstTwitter);
}

void PubShareController::sendEmail() {
    if (!m_mailVController) {
        m_mailVController = new MailUIUtil(this);
        m_mailVController->setMailSource(this);
        m_mailVController->setMailDelegate(this);
    }
    // Queued, so the mail UI is shown from the event loop after the current tap handling has
    // returned.
    QMetaObject::invokeMethod(m_mailVController, &MailUIUtil::showSendMailUI, Qt::QueuedConnection);
}

QString PubShareController::getSubject() {
    return localizedString(QStringLiteral("SHARE_MAIL_SUBJECT"));
}

QString PubShareController::getContent() {
    return localizedString(QStringLiteral("SHARE_MAIL_CONTENT"));
}

// Attaches the bundled share.jpg when the bundle has it. Without it, the list is empty and the
// mail has no attachment.
QList<MailAttachInfo> PubShareController::getAttachInfos() {
    const QString path =
        Bundle::main().pathForResource(QStringLiteral("share"), QStringLiteral("jpg"));
    if (path.isEmpty()) {
        return {};
    }
    return {MailAttachInfo(path, QStringLiteral("image/jpg"))};
}

void PubShareController::showMailUI(MailComposeViewController* composer) {
    presentModalViewControllerAnimated(composer, true);
}

// Shows the composer's result in an alert with a single OK button, then dismisses the composer
// that showMailUI presented.
void PubShareController::showResultandDoEnd(const QString& result,
                                            MailComposeViewController* picker) {
    auto* alert = new AlertView(localizedString(QStringLiteral("MAIL_STATUS")), result, nullptr,
                                localizedString(QStringLiteral("OK_BUTTON")), {});
    alert->show();
    dismissModalViewControllerAnimated(true);
}
