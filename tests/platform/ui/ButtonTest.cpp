/*
 * Checks Button: which state's title, colour and image appear for each mix of highlighted,
 * selected and enabled, falling back to Normal; that clearing a value falls back again; how
 * alignment and the content, image and title insets place the image and title; darkening of the
 * image on highlight; tap events and pressed appearance; sizeThatFits; and a stretched background.
 * The helpers give each state its own title and colour, so the shown values reveal which state
 * supplied them.
 */
#include "platform/ui/Button.h"

#include <QFontMetricsF>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/ControlHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::Button;
using platform::ButtonType;
using platform::ContentHorizontalAlignment;
using platform::ControlEvent;
using platform::ControlState;
using platform::ControlStates;

namespace {

class ButtonTest : public testsupport::UiTest {};

// Fills an image with one colour. The default 20 by 10 is the image size the inset test expects
// its image view to take.
QImage solid(const QColor& color, QSize size = QSize(20, 10)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// set lists the states that get their own title, image and title colour. The flags say which
// states the button is put in.
struct StateCase {
    const char* name;
    std::vector<ControlStates> set;
    bool highlighted;
    bool selected;
    bool enabled;
    ControlStates shows;  // whose value the button shows
};

// Built from the state's flag value, so each state combination used has its own title.
QString nameOf(ControlStates state) {
    return QString("title-%1").arg(state.toInt());
}
// Hue steps by 40 for each unit of flag value, so states with different values get different
// colours. It is converted to RGB so it compares equal to colours read back with pixelColor.
QColor colorOf(ControlStates state) {
    return QColor::fromHsv(int(state.toInt()) * 40, 255, 255).toRgb();
}

}  // namespace

// Selected and highlighted without its own content falls back to Normal, not to Selected. Disabled
// without its own content shows Normal even though Highlighted has content.
TEST_F(ButtonTest, StatesWithoutTheirOwnContentShowTheNormalStates) {
    const ControlStates normal = ControlState::Normal;
    const ControlStates high = ControlState::Highlighted;
    const ControlStates selected = ControlState::Selected;
    const ControlStates disabled = ControlState::Disabled;
    const ControlStates selectedHigh = ControlState::Selected | ControlState::Highlighted;
    const std::vector<StateCase> cases = {
        {"normal", {normal, high}, false, false, true, normal},
        {"highlighted with its own", {normal, high}, true, false, true, high},
        {"highlighted without its own", {normal}, true, false, true, normal},
        {"selected with its own", {normal, selected}, false, true, true, selected},
        {"selected and highlighted fall back to normal, not selected",
         {normal, selected},
         true,
         true,
         true,
         normal},
        {"selected and highlighted with its own",
         {normal, selected, selectedHigh},
         true,
         true,
         true,
         selectedHigh},
        {"disabled with its own", {normal, disabled}, false, false, false, disabled},
        {"disabled without its own", {normal, high}, false, false, false, normal},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Button button(QRectF(0, 0, 100, 40));
        for (ControlStates state : c.set) {
            button.setTitleForState(nameOf(state), state);
            button.setImageForState(solid(colorOf(state)), state);
            button.setTitleColorForState(colorOf(state), state);
        }
        button.setHighlighted(c.highlighted);
        button.setSelected(c.selected);
        button.setEnabled(c.enabled);
        // Image adjustment is turned off so the image pixel reads back exactly the state's colour,
        // not a darkened copy.
        button.setAdjustsImageWhenHighlighted(false);
        button.setAdjustsImageWhenDisabled(false);
        EXPECT_EQ(button.currentTitle(), nameOf(c.shows));
        EXPECT_EQ(button.currentTitleColor(), colorOf(c.shows));
        EXPECT_EQ(button.currentImage().pixelColor(0, 0), colorOf(c.shows));
        // What the subviews show follows at once.
        EXPECT_EQ(button.titleLabel()->text(), nameOf(c.shows));
        EXPECT_EQ(button.imageView()->image().pixelColor(0, 0), colorOf(c.shows));
        EXPECT_EQ(button.displayedText(), nameOf(c.shows));
    }
}

// A null title removes the highlighted entry, so titleForState falls back to Normal's "N".
TEST_F(ButtonTest, ClearingAStateValueFallsBackAgain) {
    Button button;
    button.setTitleForState("N", ControlState::Normal);
    button.setTitleForState("H", ControlState::Highlighted);
    button.setTitleForState(QString(), ControlState::Highlighted);
    EXPECT_EQ(button.titleForState(ControlState::Highlighted), "N");
}

TEST_F(ButtonTest, ImageSitsLeftOfTitleAndInsetsMoveThem) {
    struct Case {
        const char* name;
        ContentHorizontalAlignment alignment;
        QMarginsF content, image, title;
        qreal imageX;  // expected; the title follows the image unless its insets move it
        qreal titleShift;
    };
    Button probe;
    probe.setTitleForState("Hello", ControlState::Normal);
    const qreal titleWidth = QFontMetricsF(probe.titleLabel()->font()).horizontalAdvance("Hello");
    // pair is the 20-point image plus the title's width rounded up, and centred it starts at (200
    // - pair) / 2. For example, a 31.4-point title gives pair 52 and an image x of 74.
    const qreal pair = 20 + std::ceil(titleWidth);
    const std::vector<Case> cases = {
        {"centred", ContentHorizontalAlignment::Center, {}, {}, {}, (200 - pair) / 2, 0},
        {"left with content inset", ContentHorizontalAlignment::Left, {5, 0, 0, 0}, {}, {}, 5, 0},
        {"right", ContentHorizontalAlignment::Right, {}, {}, {}, 200 - pair, 0},
        {"image inset moves only the image",
         ContentHorizontalAlignment::Left,
         {},
         {10, 0, 0, 0},
         {},
         10,
         0},
        {"title inset moves only the title",
         ContentHorizontalAlignment::Left,
         {},
         {},
         {0, 0, 8, 0},  // a right inset of 8 does not move a left-aligned pair
         0,
         0},
        {"title pulled left over the image",
         ContentHorizontalAlignment::Left,
         {},
         {},
         {-20, 0, 0, 0},
         0,
         -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button button(QRectF(0, 0, 200, 50));
        button.setTitleForState("Hello", ControlState::Normal);
        button.setImageForState(solid(Qt::red), ControlState::Normal);
        button.setContentHorizontalAlignment(c.alignment);
        button.setContentEdgeInsets(c.content);
        button.setImageEdgeInsets(c.image);
        button.setTitleEdgeInsets(c.title);
        const QRectF image = button.imageView()->frame();
        const QRectF title = button.titleLabel()->frame();
        EXPECT_NEAR(image.left(), c.imageX, 0.01);
        EXPECT_EQ(image.size(), QSizeF(20, 10));
        // The image is centred vertically in the 50-point-high button.
        EXPECT_NEAR(image.center().y(), 25, 0.01);
        // Without title insets the title starts right after the 20-point image: at the content
        // inset plus 20 when left aligned, otherwise at the expected image x plus 20. So the
        // image-inset case still puts the title at 20, not 30. A left title inset of -20 pulls it
        // back over the image.
        const qreal titleLeftWithoutInsets =
            c.alignment == ContentHorizontalAlignment::Left ? c.content.left() + 20 : c.imageX + 20;
        EXPECT_NEAR(title.left(), titleLeftWithoutInsets + c.titleShift, 0.01);
    }
}

// With only a Normal image, highlighting darkens it: red falls below 200 but stays above 40, and
// alpha is kept. Turning adjustment off restores the original, a Highlighted image set later is
// shown unchanged, and unhighlighting returns to Normal's image.
TEST_F(ButtonTest, HighlightDarkensTheImageOnlyWhenNoHighlightedImageIsSet) {
    Button button(QRectF(0, 0, 100, 40));
    button.setImageForState(solid(QColor(200, 0, 0)), ControlState::Normal);
    button.setHighlighted(true);
    const QColor darkened = button.imageView()->image().pixelColor(5, 5);
    EXPECT_LT(darkened.red(), 200);
    EXPECT_GT(darkened.red(), 40);
    EXPECT_EQ(darkened.alpha(), 255);

    button.setAdjustsImageWhenHighlighted(false);
    EXPECT_EQ(button.imageView()->image().pixelColor(5, 5), QColor(200, 0, 0));

    button.setAdjustsImageWhenHighlighted(true);
    button.setImageForState(solid(Qt::green), ControlState::Highlighted);
    EXPECT_EQ(button.imageView()->image().pixelColor(5, 5), QColor(Qt::green));

    button.setHighlighted(false);
    EXPECT_EQ(button.imageView()->image().pixelColor(5, 5), QColor(200, 0, 0));
}

TEST_F(ButtonTest, TapSendsTouchUpInsideAndHighlightsOnlyWhilePressed) {
    auto* button = Button::buttonWithType(ButtonType::RoundedRect);
    button->setFrame(QRectF(60, 200, 200, 44));
    button->setTitleForState("Go", ControlState::Normal);
    window()->windowView()->addSubview(button);
    testsupport::ControlEventRecorder recorder(button);

    // Pressing and releasing at the same point inside the bounds yields one TouchUpInside. The
    // button is highlighted only between the two calls.
    testsupport::press(button, {100, 22});
    EXPECT_TRUE(button->isHighlighted());
    // Rounded-rect titles turn white while pressed.
    EXPECT_EQ(button->titleLabel()->textColor(), QColor(Qt::white));
    testsupport::release(button, {100, 22});
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(recorder.count(ControlEvent::TouchUpInside), 1);
    // The search returns the button itself for its title text.
    EXPECT_EQ(testsupport::findViewWithText(window()->windowView(), "Go"), button);
}

// The insets add 8 across and 6 down around the 30 by 12 image: 30 + 8 = 38 wide and 12 + 6 = 18
// high.
TEST_F(ButtonTest, SizeThatFitsHoldsContentInsetsAndBackground) {
    Button button;
    button.setImageForState(solid(Qt::red, QSize(30, 12)), ControlState::Normal);
    button.setContentEdgeInsets(platform::edgeInsetsMake(2, 3, 4, 5));
    EXPECT_EQ(button.sizeThatFits({}), QSizeF(38, 18));

    QImage background = solid(Qt::blue, QSize(120, 80));
    background.setDevicePixelRatio(2);  // 60 x 40 points
    button.setBackgroundImageForState(platform::StretchableImage(background, 10, 0),
                                      ControlState::Normal);
    // Here the size becomes the background's point size, which is larger in both directions than
    // 38 by 18.
    EXPECT_EQ(button.sizeThatFits({}), QSizeF(60, 40));
}

// A 10-pixel square drawn into an 80 by 30 button at scale 1. Pixels near opposite corners are
// both blue, so the image is stretched over the bounds rather than drawn at its own size.
TEST_F(ButtonTest, DrawsItsBackgroundStretchedOverTheBounds) {
    Button button(QRectF(0, 0, 80, 30));
    button.setBackgroundImageForState(solid(Qt::blue, QSize(10, 10)), ControlState::Normal);
    const QImage shot = button.renderImage(1.0);
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(78, 28), QColor(Qt::blue));
}
