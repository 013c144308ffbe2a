/*
 * Builds and runs the compare screen: the current picture over the origin picture in one frame, a
 * top bar with a title and Done, and a bottom bar with origin and current buttons. loadView
 * creates the views and wires the buttons, viewDidLoad gives them art and text, and reloadData
 * puts the stored images and the current picture's transform in place. The two buttons cross-fade
 * between the pictures through their alphas, and each disables itself while its picture shows, so
 * only the other can be pressed. Done dismisses the screen.
 */
#include "factory/editor/FacCompareViewController.h"

#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// The screen's layout: the application frame, a top bar with the title and Done, the two pictures
// on top of each other, and a bottom bar with the origin and current buttons and their labels.
// Without the status bar the screen is 20 points taller: the background and the pictures' place
// grow and the bottom bar stays at the foot.
const QRectF kScreenFrame(0, 0, Window::kScreenWidth,
                          Window::kScreenHeight - Window::kStatusBarHeight);
// Frames are in points on a 320-point-wide layout; the bars and pictures follow the root's size
// through their autoresizing masks.
const QRectF kTopBarFrame(0, 0, 320, 44);
const QRectF kTitleFrame(70, 0, 180, 44);
const QRectF kDoneFrame(258, 4, 56, 36);
// The pictures fill from 10 points below the top bar (44 + 10 = 54) to 10 points above the bottom
// bar (54 + 336 = 390, bar at 400).
const QRectF kPictureFrame(10, 54, 300, 336);
const QRectF kBottomBarFrame(0, 400, 320, 60);
// Like the title and Done frames in the top bar, these frames are in the bottom bar's coordinates,
// since loadView adds the views there.
const QRectF kOriginButtonFrame(72, 5, 59, 51);
const QRectF kCurrentButtonFrame(189, 5, 59, 51);
// The labels sit in the lower part of the tool-style buttons, below their glyphs.
const QRectF kOriginLabelFrame(72, 37, 59, 16);
const QRectF kCurrentLabelFrame(189, 37, 59, 16);
constexpr qreal kTitleFontSize = 18;
constexpr qreal kButtonLabelFontSize = 11;
const QColor kTitleColor(255, 244, 226);
const QColor kLabelColor(255, 236, 205);
// The platform's default animation length.
constexpr double kFadeSeconds = 0.2;

// Labels pass touches through, so a label lying over a button's lower part does not block the
// button.
Label* makeLabel(const QRectF& frame, qreal fontSize, const QColor& color) {
    auto* label = new Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(color);
    label->setFont(Font::boldSystemFontOfSize(fontSize));
    label->setUserInteractionEnabled(false);
    return label;
}

// An empty disabledName sets only the normal image and leaves the disabled state's art and dimming
// untouched.
void setButtonArt(Button* button, const QString& name, const QString& disabledName) {
    PublicStyleManager& style = PublicStyleManager::sharedPublicStyleManager();
    button->setImageForState(style.getStyledImage(name), ControlState::Normal);
    if (!disabledName.isEmpty()) {
        button->setImageForState(style.getStyledImage(disabledName), ControlState::Disabled);
        // The disabled art is the state's own picture, not a dimmed normal one.
        button->setAdjustsImageWhenDisabled(false);
    }
}

}  // namespace

FacCompareViewController::FacCompareViewController(QObject* parent) : ViewController(parent) {}

void FacCompareViewController::loadView() {
    auto* root = new View(kScreenFrame);
    root->setBackgroundColor(Qt::black);

    // Added first, the background lies beneath every other view.
    m_backgroundImageView = new ImageView(root->bounds());
    m_backgroundImageView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_backgroundImageView);

    // The origin lies below the current picture, which fades away to reveal it.
    m_originImageView = new ImageView(kPictureFrame);
    m_currentImageView = new ImageView(kPictureFrame);
    // Aspect fit shows each whole picture within the shared frame, so the two occupy the same
    // place for comparison.
    for (ImageView* picture : {m_originImageView.data(), m_currentImageView.data()}) {
        picture->setContentMode(ContentMode::ScaleAspectFit);
        picture->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        root->addSubview(picture);
    }

    m_topBarView = new View(kTopBarFrame);
    m_topBarView->setAutoresizingMask(View::FlexibleWidth);
    root->addSubview(m_topBarView);
    m_topBarViewBGImageView = new ImageView(m_topBarView->bounds());
    m_topBarView->addSubview(m_topBarViewBGImageView);
    m_titleLabel = makeLabel(kTitleFrame, kTitleFontSize, kTitleColor);
    m_topBarView->addSubview(m_titleLabel);
    m_doneButton = new Button(kDoneFrame);
    m_topBarView->addSubview(m_doneButton);

    m_bottomBarView = new View(kBottomBarFrame);
    m_bottomBarView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
    root->addSubview(m_bottomBarView);
    m_bottomViewBGImageView = new ImageView(m_bottomBarView->bounds());
    m_bottomBarView->addSubview(m_bottomViewBGImageView);
    m_originButton = new Button(kOriginButtonFrame);
    m_bottomBarView->addSubview(m_originButton);
    m_currentButton = new Button(kCurrentButtonFrame);
    m_bottomBarView->addSubview(m_currentButton);
    m_originLabel = makeLabel(kOriginLabelFrame, kButtonLabelFontSize, kLabelColor);
    m_bottomBarView->addSubview(m_originLabel);
    m_currentLabel = makeLabel(kCurrentLabelFrame, kButtonLabelFontSize, kLabelColor);
    m_bottomBarView->addSubview(m_currentLabel);

    // Each button acts on touch-up inside, so a press dragged off the button does nothing.
    m_doneButton->addTarget(
        this, [this] { done(); }, ControlEvent::TouchUpInside);
    m_originButton->addTarget(
        this, [this] { showOrigin(); }, ControlEvent::TouchUpInside);
    m_currentButton->addTarget(
        this, [this] { showCurrent(); }, ControlEvent::TouchUpInside);

    setView(root);
}

void FacCompareViewController::viewDidLoad() {
    // The screen opens on the current picture, so only the origin button starts enabled.
    m_originButton->setEnabled(true);
    m_currentButton->setEnabled(false);

    PublicStyleManager& style = PublicStyleManager::sharedPublicStyleManager();
    m_backgroundImageView->setImage(
        style.getStyledImageWithTypeWithType(QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));
    m_topBarViewBGImageView->setImage(style.getStyledImage(QStringLiteral("FacTopBar/fa_sl_bg")));
    m_bottomViewBGImageView->setImage(style.getStyledImage(QStringLiteral("fa_xgjt_bg")));
    setButtonArt(m_doneButton, QStringLiteral("FacCompare/fa_lg_btn"), QString());
    setButtonArt(m_originButton, QStringLiteral("FacCompare/fa_sjjm_qy_btn"),
                 QStringLiteral("FacCompare/fa_sjjm_qy_btn1"));
    setButtonArt(m_currentButton, QStringLiteral("FacCompare/fa_sjjm_xq_btn"),
                 QStringLiteral("FacCompare/fa_sjjm_xq_btn1"));

    m_titleLabel->setText(localizedString(QStringLiteral("FacCompareLabel_Title")));
    m_originLabel->setText(localizedString(QStringLiteral("FacCompareBtn_Origin")));
    m_currentLabel->setText(localizedString(QStringLiteral("FacCompareBtn_Current")));
}

void FacCompareViewController::reloadData() {
    // view() is called for its effect of loading the view hierarchy, so the image views exist even
    // when reloadData runs before the screen is shown.
    view();
    m_currentImageView->setImage(m_currentImage);
    // Only the current picture takes the transform; the origin is shown as it is.
    m_currentImageView->setViewTransform(m_currentTransform);
    m_originImageView->setImage(m_originImage);
    // Every reload shows the current picture and hides the origin, whatever was shown before.
    m_currentImageView->setAlpha(1);
    m_originImageView->setAlpha(0);
}

void FacCompareViewController::showOrigin() {
    view();
    // Both alphas change in one animation, a cross-fade; the button states below change at once,
    // without waiting for the fade.
    Animation::animate(kFadeSeconds, [this] {
        m_currentImageView->setAlpha(0);
        m_originImageView->setAlpha(1);
    });
    // Disabling the pressed button keeps a second press from re-running the same fade; pressing
    // current reverses both states.
    m_originButton->setEnabled(false);
    m_currentButton->setEnabled(true);
}

void FacCompareViewController::showCurrent() {
    view();
    Animation::animate(kFadeSeconds, [this] {
        m_currentImageView->setAlpha(1);
        m_originImageView->setAlpha(0);
    });
    m_originButton->setEnabled(true);
    m_currentButton->setEnabled(false);
}

void FacCompareViewController::done() {
    // A dismissed screen that its presenter still owns is deleted once it has disappeared.
    dismissModalViewControllerAnimated(true);
}
