/*
 * Runs the rotate tool. viewDidLoad puts the photo behind the top bar and builds four buttons with
 * labels in 80-point slots along the bottom, each wired to a turn or mirror action. Turns and
 * mirrors compose onto m_currentTransform and animate the photo view's display transform, while
 * the angle and the two mirror flags track the picture's own orientation. Each quarter turn also
 * scales by a fit ratio that alternates with its inverse, so a turned picture fits the old frame.
 * Applying renders the photo once from the angle and flags; reset restores the opening transform
 * and flags and disables saving.
 */
#include "factory/tools/FacRotateViewController.h"

#include <cmath>
#include <numbers>

#include "factory/editor/FacImageView.h"
#include "factory/tools/TurnedImage.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/image/COImage.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

constexpr double kAnimationSeconds = 0.3;
// The button row over the bottom background: four 59 x 51 tool buttons in 80-point slots, the
// label in the lower part of each.
constexpr qreal kBottomHeight = 60;
constexpr qreal kSlotWidth = 80;
constexpr qreal kButtonWidth = 59;
constexpr qreal kButtonHeight = 51;
constexpr qreal kButtonTop = 4;
constexpr qreal kLabelTop = 36;
constexpr qreal kLabelHeight = 16;
constexpr qreal kLabelFontSize = 11;

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

}  // namespace

FacRotateViewController::FacRotateViewController(QObject* parent)
    : FactorySubViewController(parent) {}

void FacRotateViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(QStringLiteral("RotateControllerTitle")));
    view()->addSubview(currentImageView());
    view()->sendSubviewToBack(currentImageView());
    if (image()) {
        currentImageView()->setImage(image()->modifyImage());
    }
    // rotateRadians(0) yields the identity; m_initialTransform keeps it for reset, and
    // m_scaleTimes starts as the short-over-long ratio used by the first quarter turn.
    m_currentTransform = QTransform().rotateRadians(0);
    m_initialTransform = m_currentTransform;
    m_scaleTimes = openingScaleTimes();

    // Each row binds a button member and a label member, filled through these pointers, to its art
    // name, its localized text key and the action its tap runs.
    struct Row {
        QPointer<Button>* button;
        QPointer<Label>* label;
        const char* art;
        const char* text;
        void (FacRotateViewController::*action)();
    };
    const Row rows[] = {
        {&m_leftButton, &m_leftLable, "FacRotate/fa_xzjm_xzz_btn", "FacRotateBtn_Left",
         &FacRotateViewController::rotateLeft},
        {&m_rightButton, &m_rightLable, "FacRotate/fa_xzjm_xyz_btn", "FacRotateBtn_Right",
         &FacRotateViewController::rotateRight},
        {&m_upDownButton, &m_upDownLable, "FacRotate/fa_xzjm_spxf_btn", "FacRotateBtn_UpDown",
         &FacRotateViewController::trasformUpDown},
        {&m_leftRightButton, &m_leftRightLable, "FacRotate/fa_xzjm_spfz_btn",
         "FacRotateBtn_LeftRight", &FacRotateViewController::trasformLeftRight},
    };
    // Buttons sit in the bottom 60 points and keep there through FlexibleTopMargin; for the second
    // slot at x 80 the 59-wide button starts at 80 + (80 - 59) / 2 = 90.5.
    const qreal top = view()->bounds().height() - kBottomHeight;
    qreal x = 0;
    for (const Row& row : rows) {
        const qreal left = x + (kSlotWidth - kButtonWidth) / 2;
        auto* button = new Button(QRectF(left, top + kButtonTop, kButtonWidth, kButtonHeight));
        const QString art = QString::fromLatin1(row.art);
        button->setImageForState(styled(art), ControlState::Normal);
        // The highlighted art is the same name with a trailing '1'.
        button->setImageForState(styled(art + QLatin1Char('1')), ControlState::Highlighted);
        // The member pointer is copied into the lambda because rows is local to viewDidLoad and
        // would be gone when the button is tapped.
        const auto action = row.action;
        button->addTarget(
            this, [this, action] { (this->*action)(); }, ControlEvent::TouchUpInside);
        button->setAutoresizingMask(View::FlexibleTopMargin);
        view()->addSubview(button);
        *row.button = button;

        auto* label = new Label(QRectF(x, top + kLabelTop, kSlotWidth, kLabelHeight));
        label->setBackgroundColor(Qt::transparent);
        label->setTextColor(Qt::white);
        label->setFont(Font::systemFontOfSize(kLabelFontSize));
        label->setTextAlignment(TextAlignment::Center);
        label->setText(localizedString(QString::fromLatin1(row.text)));
        label->setUserInteractionEnabled(false);
        label->setAutoresizingMask(View::FlexibleTopMargin);
        view()->addSubview(label);
        *row.label = label;
        x += kSlotWidth;
    }
    showBackground();
}

float FacRotateViewController::openingScaleTimes() const {
    const QRectF bounds = currentImageView()->bounds();
    // Zero-size bounds, as before layout, would divide by zero, so no fit scaling is used then.
    if (bounds.width() <= 0 || bounds.height() <= 0) {
        return 1;
    }
    // The shorter side over the longer: a quarter turn must fit where the picture was.
    return static_cast<float>(bounds.height() > bounds.width() ? bounds.width() / bounds.height()
                                                               : bounds.height() / bounds.width());
}

void FacRotateViewController::showTransform(const QTransform& transform) {
    FacImageView* imageView = currentImageView();
    Animation::animate(kAnimationSeconds,
                       [imageView, transform] { imageView->setViewTransform(transform); });
}

void FacRotateViewController::rotateLeft() {
    quarterTurn(-1);
}

void FacRotateViewController::rotateRight() {
    quarterTurn(1);
}

void FacRotateViewController::quarterTurn(int sense) {
    m_currentAngle += 90.0F * static_cast<float>(sense);
    // Keeps the angle within -180 to 180: 180 + 90 = 270 becomes -90, -180 - 90 = -270 becomes 90,
    // and both 180 and -180 are kept.
    if (m_currentAngle > 180) {
        m_currentAngle -= 360;
    } else if (m_currentAngle < -180) {
        m_currentAngle += 360;
    }
    // A single mirror reverses the sense of the transform's own axes.
    const bool singleMirror = m_isLeftRight != m_isUpDown;
    // With only one mirror flag set, a right turn rotates the transform by -pi/2 so the photo
    // still turns clockwise on screen; with both or neither set, the sign follows sense.
    const double angle = std::numbers::pi / 2 * sense * (singleMirror ? -1 : 1);
    m_currentTransform = QTransform(m_currentTransform).rotateRadians(angle);
    // Scaling and then inverting m_scaleTimes alternates the fit: with ratio 0.75 the first turn
    // shrinks by 0.75 and the next scales by 1 / 0.75, back to full size after every second
    // quarter turn.
    m_currentTransform.scale(m_scaleTimes, m_scaleTimes);
    m_scaleTimes = 1 / m_scaleTimes;
    showTransform(m_currentTransform);
    // Saving is enabled even without an image; only the changed mark needs one.
    if (image()) {
        image()->setImageHaveChanged(true);
    }
    enableSaveButton();
}

void FacRotateViewController::trasformLeftRight() {
    mirror(true);
}

void FacRotateViewController::trasformUpDown() {
    mirror(false);
}

void FacRotateViewController::mirror(bool screenHorizontal) {
    // At a quarter turn the screen's axes are the picture's exchanged.
    const bool quarter = m_currentAngle == 90 || m_currentAngle == -90;
    // At 90 or -90 degrees a screen left-right mirror flips the picture up-down, so m_isUpDown
    // toggles instead; at 0 or 180 the screen and picture axes agree.
    const bool flipsPictureLeftRight = screenHorizontal != quarter;
    if (flipsPictureLeftRight) {
        m_isLeftRight = !m_isLeftRight;
    } else {
        m_isUpDown = !m_isUpDown;
    }
    // The scale acts in the transform's already rotated axes, so at a quarter turn the
    // screen-horizontal mirror negates y rather than x, and the up-down mirror negates x.
    if (screenHorizontal) {
        m_currentTransform.scale(quarter ? 1 : -1, quarter ? -1 : 1);
    } else {
        m_currentTransform.scale(quarter ? -1 : 1, quarter ? 1 : -1);
    }
    showTransform(m_currentTransform);
    if (image()) {
        image()->setImageHaveChanged(true);
    }
    enableSaveButton();
}

void FacRotateViewController::reset() {
    m_currentTransform = m_initialTransform;
    m_currentAngle = 0;
    m_scaleTimes = openingScaleTimes();
    m_isUpDown = false;
    m_isLeftRight = false;
    showTransform(m_initialTransform);
    // Unlike turns and mirrors, reset clears the photo's changed mark.
    if (image()) {
        image()->setImageHaveChanged(false);
    }
    disableSaveButton();
}

void FacRotateViewController::saveCurrentRotateImage() {
    if (!image()) {
        return;
    }
    // Rendering starts from the image view's picture with the angle and flags, not from the
    // display transform, so the fit scaling never reaches the saved pixels; the int cast is exact
    // because the angle only takes multiples of 90.
    const QImage turned = turnedImage(currentImageView()->image(), static_cast<int>(m_currentAngle),
                                      m_isUpDown, m_isLeftRight);
    if (turned.isNull()) {
        return;  // nothing to show: the working rendition stays as it was
    }
    image()->setModifyImage(turned);
}

// The Apply and reset hooks go straight to the rendering and reset above.
void FacRotateViewController::saveCurrentImage() {
    saveCurrentRotateImage();
}

void FacRotateViewController::resetCurrentImageView() {
    reset();
}
