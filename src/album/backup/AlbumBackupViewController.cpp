/*
 * Builds the backup panel's view on first use: a dimmed root the size of the screen holding a
 * board with background art, a two-line info label, a progress bar and a button with a label laid
 * over it. A tap on the button and the Escape key held through CoveringView both run the same
 * lambda, which asks the delegate to act. Each accessor calls view() first, so it loads the view
 * if needed and the control it returns exists.
 */
#include "album/backup/AlbumBackupViewController.h"

#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Window.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// The whole screen is dimmed; the board sits in its middle.
const QRectF kScreenFrame(0, 0, Window::kScreenWidth, Window::kScreenHeight);
const QColor kDimColor(0, 0, 0, 110);
// The board's frame is in the root's coordinates; every frame after it is in the board's own. In
// the board's 280-point width the info (20 + 240 + 20), progress (30 + 220 + 30) and button (80 +
// 120 + 80) frames are each centred.
const QRectF kBoardFrame(20, 170, 280, 140);
const QRectF kInfoFrame(20, 18, 240, 40);
const QColor kInfoColor(70, 45, 25);
constexpr qreal kInfoFontSize = 15;
const QRectF kProgressFrame(30, 62, 220, 9);
const QRectF kButtonFrame(80, 88, 120, 36);
constexpr qreal kButtonFontSize = 15;

}  // namespace

AlbumBackupViewController::AlbumBackupViewController(QObject* parent) : ViewController(parent) {}

void AlbumBackupViewController::loadView() {
    auto* root = new View(kScreenFrame);
    root->setBackgroundColor(kDimColor);

    auto* board = new View(kBoardFrame);
    // With all four margins flexible the board keeps its 280 x 140 size and any change of the
    // root's size is shared among its margins, so it stays in the same relative place.
    board->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin |
                               View::FlexibleTopMargin | View::FlexibleBottomMargin);
    root->addSubview(board);
    PublicStyleManager& style = PublicStyleManager::sharedPublicStyleManager();
    // Added first, the art fills the whole board and lies behind every later subview.
    m_bgImageView = new ImageView(board->bounds());
    m_bgImageView->setImage(style.getStyledImage(QStringLiteral("Backup/ma_bg")));
    board->addSubview(m_bgImageView);

    m_infoLabel = new Label(kInfoFrame);
    m_infoLabel->setBackgroundColor(QColor());
    m_infoLabel->setTextAlignment(TextAlignment::Center);
    m_infoLabel->setTextColor(kInfoColor);
    m_infoLabel->setFont(Font::boldSystemFontOfSize(kInfoFontSize));
    // Two lines give the progress text room to wrap inside the 40-point-high label.
    m_infoLabel->setNumberOfLines(2);
    board->addSubview(m_infoLabel);

    m_backupProgressView = new ProgressView(kProgressFrame);
    board->addSubview(m_backupProgressView);

    m_cancelButton = new Button(kButtonFrame);
    m_cancelButton->setBackgroundImageForState(
        style.getStyledImage(QStringLiteral("Backup/ma_btn")), ControlState::Normal);
    m_cancelButton->setBackgroundImageForState(
        style.getStyledImage(QStringLiteral("Backup/ma_btn1")), ControlState::Highlighted);
    // The delegate is read at each press, not when the view loads, so a delegate set later is
    // used, and with none set (or one that is gone) a press does nothing.
    auto pressed = [this] {
        if (AlbumBackupViewControllerDelegate* d = m_delegate.get()) {
            d->buttonClicked();
        }
    };
    m_cancelButton->addTarget(this, pressed, ControlEvent::TouchUpInside);
    // Over the screen the panel holds the keys; Escape is its button.
    CoveringView::hold(root, pressed);
    board->addSubview(m_cancelButton);

    // The text sits on a label inside the button, sized to its bounds; touches go through to the
    // button because the label takes none.
    m_cancelButtonLabel = new Label(m_cancelButton->bounds());
    m_cancelButtonLabel->setBackgroundColor(QColor());
    m_cancelButtonLabel->setTextAlignment(TextAlignment::Center);
    m_cancelButtonLabel->setFont(Font::boldSystemFontOfSize(kButtonFontSize));
    m_cancelButtonLabel->setText(localizedString(QStringLiteral("CANCEL_BUTTON")));
    m_cancelButtonLabel->setUserInteractionEnabled(false);
    m_cancelButton->addSubview(m_cancelButtonLabel);
    setView(root);
}

ImageView* AlbumBackupViewController::bgImageView() {
    // Forces loadView when the view is not loaded yet; the QPointer becomes null if the control
    // has been destroyed since.
    view();
    return m_bgImageView;
}

Label* AlbumBackupViewController::infoLabel() {
    view();
    return m_infoLabel;
}

ProgressView* AlbumBackupViewController::backupProgressView() {
    view();
    return m_backupProgressView;
}

Button* AlbumBackupViewController::cancelButton() {
    view();
    return m_cancelButton;
}

Label* AlbumBackupViewController::cancelButtonLabel() {
    view();
    return m_cancelButtonLabel;
}
