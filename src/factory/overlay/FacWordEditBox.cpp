/*
 * Builds and animates the word tool's editing overlay: a title bar, a keyboard bar with Cancel and
 * Done, and a text view. The tool calls build, loadImages and buildTextView once to make the
 * views. It then calls open to grow the text view from a label, riseWithKeyboard to bring the
 * keyboard bar up, and close to shrink back. open stores the label's rect and transform, so close
 * can return to them. Animation completions check their QPointer copies before touching the views.
 */
#include "factory/overlay/FacWordEditBox.h"

#include "factory/overlay/FacWordViewController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyboardBarPlacement.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

constexpr QRectF kEditBarFrame(0, 0, 320, 41);
// Made below a 480-point screen; placed from the keyboard's frame whenever it moves.
constexpr qreal kKeyboardBarHeight = 40;
constexpr QRectF kKeyboardBarFrame(0, 480, 320, kKeyboardBarHeight);
constexpr QSizeF kKeyboardButtonSize(53, 40);
// Cancel spans x 6 to 59; Done starts at 320 - 6 - 53 = 261 and ends at 314.
constexpr qreal kKeyboardButtonMargin = 6;
constexpr qreal kTitleFontSize = 17;
constexpr double kSlideSeconds = 0.3;
// Both frames are taken from the tool, so the box and the tool use the same geometry.
constexpr QRectF kEditTextStartFrame = FacWordViewController::kEditTextStartFrame;
constexpr QRectF kEditTextOpenFrame = FacWordViewController::kEditTextOpenFrame;

QImage styled(const char* name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(QString::fromLatin1(name));
}

// The keyboard bar's frame in its superview with its top at `top`.
QRectF barFrameAt(const View& bar, qreal top) {
    // Only the top changes; x, width and height stay as the bar has them.
    QRectF frame = bar.frame();
    frame.moveTop(top);
    return frame;
}

}  // namespace

// The title bar starts fully transparent so that open can fade it in. The keyboard bar starts
// hidden and is shown only at the end of riseWithKeyboard.
void FacWordEditBox::build(FacWordViewController* tool, View* root) {
    editWordTopBarBGView = new View(kEditBarFrame);
    editWordTopBarBGView->setAlpha(0);
    editWordTopBarBGImageView = new ImageView(QRectF(QPointF(0, 0), kEditBarFrame.size()));
    editWordTopBarBGView->addSubview(editWordTopBarBGImageView);
    editWordTopBarTitle = new Label(QRectF(QPointF(0, 0), kEditBarFrame.size()));
    editWordTopBarTitle->setBackgroundColor(Qt::transparent);
    editWordTopBarTitle->setTextColor(Qt::white);
    editWordTopBarTitle->setTextAlignment(TextAlignment::Center);
    editWordTopBarBGView->addSubview(editWordTopBarTitle);
    root->addSubview(editWordTopBarBGView);

    editKeyBoardBGView = new View(kKeyboardBarFrame);
    editKeyBoardBGView->setHidden(true);
    editKeyBoardBGImageView = new ImageView(QRectF(QPointF(0, 0), kKeyboardBarFrame.size()));
    editKeyBoardBGView->addSubview(editKeyBoardBGImageView);
    addCancelButton = new Button(QRectF(QPointF(kKeyboardButtonMargin, 0), kKeyboardButtonSize));
    addDoneButton = new Button(QRectF(
        QPointF(kKeyboardBarFrame.width() - kKeyboardButtonMargin - kKeyboardButtonSize.width(), 0),
        kKeyboardButtonSize));
    addCancelButton->addTarget(
        tool, [tool] { tool->cancelEdit(); }, ControlEvent::TouchUpInside);
    addDoneButton->addTarget(
        tool, [tool] { tool->endEditing(); }, ControlEvent::TouchUpInside);
    editKeyBoardBGView->addSubview(addCancelButton);
    editKeyBoardBGView->addSubview(addDoneButton);
    root->addSubview(editKeyBoardBGView);
}

// Needs build first, because it sets images on the buttons and image views that build made. Both
// keys share one stretchable background.
void FacWordEditBox::loadImages() {
    const StretchableImage keyBackground(styled("PubKeyBoard/fa_ct_btn"));
    addDoneButton->setImageForState(styled("PubKeyBoard/fa_gh"), ControlState::Normal);
    addDoneButton->setBackgroundImageForState(keyBackground, ControlState::Normal);
    addCancelButton->setImageForState(styled("PubKeyBoard/fa_ch"), ControlState::Normal);
    addCancelButton->setBackgroundImageForState(keyBackground, ControlState::Normal);
    editKeyBoardBGImageView->setImage(styled("PubKeyBoard/fa_ct_bg"));
    editWordTopBarBGImageView->setImage(styled("FacTopBar/fa_sl_bg"));
}

// Until this runs, editTextView is null, so isOpen returns false.
void FacWordEditBox::buildTextView(View* screen, FacWordViewController* delegate) {
    editTextView = new TextView(kEditTextStartFrame);
    editTextView->setBackgroundColor(Qt::white);
    editTextView->setDelegate(delegate);
    editTextView->setHidden(true);
    screen->addSubview(editTextView);
    // While it is open the box holds the keys: the typing is its own and Escape is its Cancel.
    const QPointer<FacWordViewController> tool(delegate);
    CoveringView::hold(editTextView, [tool] {
        if (tool) {
            tool->cancelEdit();
        }
    });
}

bool FacWordEditBox::isOpen() const {
    return editTextView && !editTextView->isHidden();
}

void FacWordEditBox::open(Label* label, View* screen) {
    // A label with no superview leaves the stored transform as identity.
    View* wrapper = label->superview();
    editTextView->setHidden(false);
    CoveringView::setHolding(editTextView, true);
    // The box starts over the line, unturned, then turns with it.
    const QPointF centre = label->convertPointToView(label->bounds().center(), screen);
    const QSizeF size = label->bounds().size();
    // Centre minus half the size: a 200 x 40 label centred at (160, 240) in screen gives the rect
    // (60, 220, 200, 40).
    m_currentLableRect = QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
    m_currentLableTrans = wrapper ? wrapper->viewTransform() : QTransform();
    // The transform is cleared before setFrame and reapplied after it, so the frame is set in
    // unturned geometry and the line's turn is laid over it.
    editTextView->setViewTransform({});
    editTextView->setFrame(m_currentLableRect);
    editTextView->setViewTransform(m_currentLableTrans);
    editTextView->setText(label->text());
    // The line's font family is kept, but at a fixed size of 17.
    editTextView->setFont(Font::fontWithNameSize(label->font().family(), kTitleFontSize));
    editTextView->setTextColor(label->textColor());
    editTextView->setTextAlignment(label->textAlignment());
    editTextView->setBackgroundColor(Qt::transparent);
    screen->bringSubviewToFront(editTextView);
    TextView* box = editTextView;
    View* bar = editWordTopBarBGView;
    // Over 0.3 seconds the box turns to white text on dark, drops its turn and moves to the open
    // frame while the title bar fades in.
    Animation::animate(kSlideSeconds, [box, bar] {
        box->setTextColor(Qt::white);
        box->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.8F));
        box->setViewTransform({});
        box->setFrame(kEditTextOpenFrame);
        bar->setAlpha(1);
    });
    // Both bars are raised after the box so they stay above it.
    screen->bringSubviewToFront(editWordTopBarBGView);
    screen->bringSubviewToFront(editKeyBoardBGView);
    editTextView->becomeFirstResponder();
}

void FacWordEditBox::riseWithKeyboard(const std::function<void()>& done) {
    View* keyboardBar = editKeyBoardBGView;
    // Guards the completion: if the bar has been destroyed, done is not called.
    const QPointer<View> bar = keyboardBar;
    // From below the screen onto the keyboard's edge, both read from the keyboard's frame in the
    // window: the tool's view may be shorter than the screen.
    keyboardBar->setFrame(
        barFrameAt(*keyboardBar, KeyboardBarPlacement::topBelowScreen(keyboardBar->superview())));
    const QRectF up = barFrameAt(*keyboardBar, KeyboardBarPlacement::topOnKeyboard(
                                                   keyboardBar->superview(), kKeyboardBarHeight));
    Animation::animate(
        kSlideSeconds, [keyboardBar, up] { keyboardBar->setFrame(up); },
        [bar, done](bool) {
            if (bar) {
                // done runs before the bar is unhidden, so the bar stays hidden for the whole
                // slide.
                done();
                bar->setHidden(false);
            }
        });
}

void FacWordEditBox::close(const std::function<void()>& done) {
    editTextView->resignFirstResponder();
    // Closing, it answers no more keys.
    CoveringView::setHolding(editTextView, false);
    TextView* box = editTextView;
    View* keyboardBar = editKeyBoardBGView;
    View* bar = editWordTopBarBGView;
    // The label's rect and transform are copied now, so the closing slide ends where the box
    // opened even if open runs again before it finishes.
    const QRectF rect = m_currentLableRect;
    const QTransform turn = m_currentLableTrans;
    const QPointer<TextView> boxLeft = box;
    const QPointer<View> keyboardBarLeft = keyboardBar;
    const QRectF down =
        barFrameAt(*keyboardBar, KeyboardBarPlacement::topBelowScreen(keyboardBar->superview()));
    Animation::animate(
        kSlideSeconds,
        [box, keyboardBar, bar, rect, turn, down] {
            box->setViewTransform({});
            box->setFrame(rect);
            box->setViewTransform(turn);
            keyboardBar->setFrame(down);
            bar->setAlpha(0);
        },
        [boxLeft, keyboardBarLeft, done](bool) {
            if (!boxLeft || !keyboardBarLeft) {
                return;
            }
            boxLeft->setHidden(true);
            // The hidden box is left unturned.
            boxLeft->setViewTransform({});
            keyboardBarLeft->setHidden(true);
            done();
        });
}
