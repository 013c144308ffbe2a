/*
 * Builds a hint board over a tool screen and shows it with a drop-in animation. The board's view
 * tree is made once, on first access to the view, and styled once. Each show reads the title text
 * and optional picture by the delegate's class name, adds the dimmed root to the delegate's view,
 * and drops the board from above while the root fades in. A damped bounce follows, and OK, Escape
 * or Return raises the board out again. Show, bounce and dismiss share a generation counter, so
 * completions from an older animation stop once a newer show or dismissal has begun.
 */
#include "shell/widgets/PubHintViewController.h"

#include <cmath>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PackageImage.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "shell/storage/PubDBService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// The board's own layout (the size of its background art).
const QRectF kScreenFrame(0, 0, Window::kScreenWidth,
                          Window::kScreenHeight - Window::kStatusBarHeight);
const QColor kDimColor(0, 0, 0, 90);
const QRectF kBoardFrame(10, 45, 300, 370);
const QRectF kTitleFrame(0, 0, 300, 44);
const QColor kTitleColor(70, 45, 25);
constexpr qreal kTitleFontSize = 18;
const QRectF kScrollFrame(30, 54, 240, 252);
const QRectF kImageFrame(20, 10, 200, 140);
const QRectF kTextFrame(20, 10, 200, 100);
const QRectF kNeverShowFrame(20, 318, 128, 36);
const QRectF kOkFrame(152, 318, 128, 36);

// The values the board sets itself when it shows.
constexpr qreal kOkXBesideNeverShow = 152;
// Half the board's 300-point width; with the 128-point OK button the x becomes 150 - 64 = 86,
// which centres it.
constexpr qreal kOkCentreX = 150;
// The picture frame ends at 10 + 140 = 150, so text at 160 sits 10 points below it.
constexpr qreal kTextYBelowPicture = 160;
constexpr qreal kTextYWithoutPicture = 10;
constexpr qreal kTextFontSize = 14;
constexpr qreal kTextMeasureWidth = 200;
// Large enough that the measured text is wrapped only by the 200-point width.
constexpr qreal kUnboundedHeight = 1e6;
constexpr qreal kTextExtraHeight = 40;
constexpr qreal kScrollContentWidth = 240;
constexpr qreal kNeverShowFontSize = 12;
// Equals kBoardFrame's y, so the fall ends where buildBoard laid the board out.
constexpr qreal kBoardRestY = 45;
constexpr double kFallSeconds = 0.5;
constexpr double kFallDelayWithNeverShow = 0.3;
// Start of the bounce. bounce moves the board -10, then +10 (the remainder is damped to 2.5), then
// -2.5, then +2.5 (damped to 0.625), then stops below 1. The steps add up to zero, so the board
// ends at kBoardRestY.
constexpr qreal kBounceStart = 10;
constexpr double kBounceSeconds = 0.1;
constexpr qreal kBounceDamping = 0.25;
constexpr double kRaiseSeconds = 0.5;

// Normal and Highlighted get the same background and black title, so a press does not change the
// button's look.
void styleBoardButton(Button* button, const QImage& background) {
    for (ControlState state : {ControlState::Normal, ControlState::Highlighted}) {
        button->setBackgroundImageForState(background, state);
        button->setTitleColorForState(Qt::black, state);
    }
}

// Changes only the y; x and size are kept.
void moveTop(View* view, qreal y) {
    QRectF frame = view->frame();
    frame.moveTop(y);
    view->setFrame(frame);
}

}  // namespace

PubHintViewController::PubHintViewController(QObject* parent) : ViewController(parent) {}

// buildBoard must run first because the font and line settings go on the label it creates.
// setUpBoard comes last because it styles the parts and wires them up.
void PubHintViewController::loadView() {
    buildBoard();
    m_displayTextLabel->setFont(Font::systemFontOfSize(kTextFontSize));
    m_displayTextLabel->setNumberOfLines(0);
    setUpBoard();
}

// view() is non-const, so the const part getters reach it through this cast.
const PubHintViewController& PubHintViewController::board() const {
    // The board's parts are the view's; asking for it makes them.
    static_cast<void>(const_cast<PubHintViewController*>(this)->view());
    return *this;
}

// The root covers the screen below the status bar and carries the dim colour. Flexible side
// margins keep the board centred when the root's width changes. The picture and text are children
// of the scroll view, so they scroll together. setView is called only after the whole tree exists.
void PubHintViewController::buildBoard() {
    auto* root = new View(kScreenFrame);
    root->setBackgroundColor(kDimColor);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);

    m_boardView = new View(kBoardFrame);
    m_boardView->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin);
    root->addSubview(m_boardView);

    // Added first, so every later subview draws above the background.
    m_boardBGImageView = new ImageView(m_boardView->bounds());
    m_boardView->addSubview(m_boardBGImageView);

    m_hintTitleLabel = new Label(kTitleFrame);
    m_hintTitleLabel->setBackgroundColor(Qt::transparent);
    m_hintTitleLabel->setTextAlignment(TextAlignment::Center);
    m_hintTitleLabel->setTextColor(kTitleColor);
    m_hintTitleLabel->setFont(Font::boldSystemFontOfSize(kTitleFontSize));
    m_boardView->addSubview(m_hintTitleLabel);

    m_hintScrollView = new ScrollView(kScrollFrame);
    m_hintScrollView->setClipsToBounds(true);
    m_boardView->addSubview(m_hintScrollView);

    m_hintImageView = new ImageView(kImageFrame);
    m_hintImageView->setContentMode(ContentMode::ScaleAspectFit);
    m_hintScrollView->addSubview(m_hintImageView);

    m_displayTextLabel = new Label(kTextFrame);
    // The tag lets the text label be looked up in the board's view tree by kDisplayTextLabelTag.
    m_displayTextLabel->setTag(kDisplayTextLabelTag);
    m_displayTextLabel->setBackgroundColor(Qt::transparent);
    m_hintScrollView->addSubview(m_displayTextLabel);

    m_neverShowButton = new Button(kNeverShowFrame);
    m_boardView->addSubview(m_neverShowButton);
    m_okButton = new Button(kOkFrame);
    m_boardView->addSubview(m_okButton);

    setView(root);
}

void PubHintViewController::setUpBoard() {
    PublicStyleManager& style = PublicStyleManager::sharedPublicStyleManager();
    m_hintTitleLabel->setText(localizedString(QStringLiteral("hintTitle")));
    // The board's background, the largest picture here, is read when the board first shows.
    const QImage buttonBackground = style.getStyledImage(QStringLiteral("PubHint/fa_tc_btn"));
    styleBoardButton(m_okButton, buttonBackground);
    styleBoardButton(m_neverShowButton, buttonBackground);
    m_okButton->setTitleForState(localizedString(QStringLiteral("OK_BUTTON")),
                                 ControlState::Normal);
    m_neverShowButton->setTitleForState(QStringLiteral("Never Show Again"), ControlState::Normal);
    m_neverShowButton->titleLabel()->setFont(Font::systemFontOfSize(kNeverShowFontSize));

    // Both buttons run their action on release inside the button. Never-show saves the setting
    // before dismissing.
    m_okButton->addTarget(
        this, [this] { dismissHint(); }, ControlEvent::TouchUpInside);
    m_neverShowButton->addTarget(
        this, [this] { setNeverShowMessage(); }, ControlEvent::TouchUpInside);
    // While it shows the board holds the keys: Escape and Return are its OK.
    CoveringView::hold(
        view(), [this] { dismissHint(); }, [this] { dismissHint(); });
}

void PubHintViewController::showHintWithNeverShowButton(bool showNeverShowButton) {
    // shouldShowHint returns false as shown, so every call with true ends here.
    if (showNeverShowButton && !shouldShowHint()) {
        return;
    }
    ViewController* screen = m_delegate;
    if (!screen) {
        log(QStringLiteral("Error: PubHintViewController has no screen to show the hint over"));
        return;
    }

    // A tool without a hint text of its own opens no board: its class name is no hint, and nor
    // are blanks.
    const QString className =
        QString::fromLatin1(screen->metaObject()->className()).section(QStringLiteral("::"), -1);
    const QString text = localizedString(className);
    // A looked-up string equal to its key counts as no text.
    if (text == className || text.trimmed().isEmpty()) {
        log(QStringLiteral("Error: PubHintViewController has no hint text for %1").arg(className));
        return;
    }

    static_cast<void>(board());  // the board's views are made
    // The background is read only at the first show and kept for later shows.
    if (m_boardBGImageView->image().isNull()) {
        m_boardBGImageView->setImage(PublicStyleManager::sharedPublicStyleManager().getStyledImage(
            QStringLiteral("PubHint/fa_tc_bg")));
    }
    QRectF okFrame = m_okButton->frame();
    m_neverShowButton->setHidden(!showNeverShowButton);
    // With never-show, OK returns to x 152 beside it. Without it, OK is centred at x 86.
    okFrame.moveLeft(showNeverShowButton ? kOkXBesideNeverShow : kOkCentreX - okFrame.width() / 2);
    m_okButton->setFrame(okFrame);

    loadHintContent(className);

    View* root = view();
    View* host = screen->view();
    // The root takes the host's bounds, so the dim layer covers the whole screen it is added to.
    root->setFrame(host->bounds());
    host->addSubview(root);
    // The board starts one board-height above the top edge, at -370, fully out of sight.
    moveTop(m_boardView, -m_boardView->frame().height());
    root->setAlpha(0);

    // Bumping the generation makes any pending bounce or dismiss completion stale.
    const quint64 generation = ++m_generation;
    // Resets the bounce so each show starts with the same 10-point sequence.
    m_offsetHeight = kBounceStart;
    // The completion checks that this controller still exists before it bounces.
    QPointer<PubHintViewController> self(this);
    Animation::animate(
        kFallSeconds,
        [this, root] {
            moveTop(m_boardView, kBoardRestY);
            root->setAlpha(1);
        },
        [self, generation](bool) {
            if (self) {
                self->bounce(generation);
            }
        },
        Animation::Curve::EaseInOut, showNeverShowButton ? kFallDelayWithNeverShow : 0.0);
}

// The same key picks both the picture and the text.
void PubHintViewController::loadHintContent(const QString& className) {
    // Pictures are plain package files, not theme art: every theme shows the same hints. Many
    // tools have text but no picture, which is no fault.
    m_hintImage = optionalPackageImage(className, QStringLiteral("jpg"), QStringLiteral("Hint"));
    m_hintImageView->setImage(m_hintImage);
    m_hintImageView->setHidden(m_hintImage.isNull());

    const QString text = localizedString(className);
    // The text is measured in 14-point Arial wrapped at 200 points, with no practical height
    // limit.
    const qreal textHeight =
        Font::sizeWithFontConstrainedToSizeLineBreakMode(
            text, Font::fontWithNameSize(QStringLiteral("Arial"), kTextFontSize),
            QSizeF(kTextMeasureWidth, kUnboundedHeight), LineBreakMode::WordWrap)
            .height();
    QRectF textFrame = m_displayTextLabel->frame();
    textFrame.moveTop(m_hintImage.isNull() ? kTextYWithoutPicture : kTextYBelowPicture);
    // Example: with a picture and 60 points of measured text, the frame spans 160 to 260.
    textFrame.setHeight(textHeight + kTextExtraHeight);
    m_displayTextLabel->setFrame(textFrame);
    m_displayTextLabel->setText(text);

    // Each new hint starts scrolled to the top.
    m_hintScrollView->setContentOffset(QPointF(0, 0));
    // The content height is the text's bottom. In the example above 260 exceeds the 252-point
    // scroll frame, so the hint scrolls.
    m_hintScrollView->setContentSize(QSizeF(kScrollContentWidth, textFrame.bottom()));
}

// Each step flips the sign of m_offsetHeight and moves the board by the flipped value. It runs
// again from its own completion until the magnitude drops below 1.
void PubHintViewController::bounce(quint64 generation) {
    // A newer show or a dismissal owns the board now.
    if (generation != m_generation) {
        return;
    }
    // Also ends on zero, where the strict bounds would bounce by nothing forever.
    if (std::abs(m_offsetHeight) < 1) {
        return;
    }
    m_offsetHeight = -m_offsetHeight;
    const qreal offset = m_offsetHeight;
    // Only the value for the next, upward step is damped. Each down step therefore undoes the up
    // step before it, and the board returns to rest.
    if (m_offsetHeight > 0) {
        m_offsetHeight *= kBounceDamping;
    }
    QPointer<PubHintViewController> self(this);
    Animation::animate(
        kBounceSeconds,
        [this, offset] { moveTop(m_boardView, m_boardView->frame().top() + offset); },
        [self, generation](bool) {
            if (self) {
                self->bounce(generation);
            }
        },
        Animation::Curve::Linear);
}

// The generation is bumped before the early return. This stops a running bounce even when the view
// is not shown.
void PubHintViewController::dismissHint() {
    const quint64 generation = ++m_generation;
    if (!isViewLoaded() || !view()->superview()) {
        return;
    }
    QPointer<PubHintViewController> self(this);
    Animation::animate(
        kRaiseSeconds, [this] { moveTop(m_boardView, -m_boardView->frame().height()); },
        [self, generation](bool) {
            // Shown again while rising: the new showing keeps the board.
            if (self && generation == self->m_generation) {
                // The view is removed only if no show has happened since the raise began.
                self->view()->removeFromSuperview();
            }
        });
}

// The cached setting object is changed in place, so it stays off even if the write fails. The
// board is dismissed either way.
void PubHintViewController::setNeverShowMessage() {
    const std::shared_ptr<PubSettingDO> setting =
        PubDataObjectCache::sharedPubDataObjectCache().settingDO();
    setting->setShowHint(false);
    if (!PubDBService().updateSettinginfo(*setting)) {
        log(QStringLiteral("Error: PubHintViewController could not write the settings row"));
    }
    dismissHint();
}
