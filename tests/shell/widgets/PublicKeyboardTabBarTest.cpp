#include "shell/widgets/PublicKeyboardTabBar.h"

#include <QPointer>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::TextField;

class Owner : public PublicKeyboardTabBarDelegate {
public:
    std::optional<qreal> position;
    QStringList events;

    void keyboardTabbarWillShow() override { events << "willShow"; }
    void keyboardTabbarWillDismiss() override { events << "willDismiss"; }
    std::optional<qreal> showPoistionY() override { return position; }
};

// A form of two text fields with the bar below the screen, as owners make it.
class PublicKeyboardTabBarTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        platform::View* screen = window()->windowView();
        first = new TextField(QRectF(10, 30, 200, 30));
        second = new TextField(QRectF(10, 70, 200, 30));
        bar = new PublicKeyboardTabBar(QRectF(0, 480, 320, 40));
        screen->addSubview(first);
        screen->addSubview(second);
        screen->addSubview(bar);
    }
    void edit(TextField* field) {
        bar->setResponder(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        testsupport::settle();
    }

    Owner owner;
    QPointer<TextField> first;
    QPointer<TextField> second;
    PublicKeyboardTabBar* bar = nullptr;
};

TEST_F(PublicKeyboardTabBarTest, RestsOnTheKeyboardAndGoesBelowTheScreenWhenItHides) {
    struct Case {
        std::optional<qreal> position;
        qreal restingY;
    };
    for (const Case& c : {Case{std::nullopt, 224}, Case{400, 144}}) {
        SCOPED_TRACE(c.position ? "position 400" : "no position");
        owner.position = c.position;
        owner.events.clear();
        bar->setDelegate(&owner);
        edit(first);
        EXPECT_EQ(bar->frame(), QRectF(0, c.restingY, 320, 40));

        // Moving to the other field shows the keyboard again: the bar stays.
        edit(second);
        EXPECT_EQ(bar->frame().y(), c.restingY);
        EXPECT_EQ(owner.events, QStringList{"willShow"});

        // The button closes the keyboard; the bar follows it down.
        testsupport::tap(bar->cancelButton());
        EXPECT_FALSE(second->isFirstResponder());
        EXPECT_EQ(bar->frame(), QRectF(0, 480, 320, 40));
        EXPECT_EQ(owner.events, (QStringList{"willShow", "willDismiss"}));
    }
}

TEST_F(PublicKeyboardTabBarTest, WorksWithoutADelegateAndForgetsADestroyedResponder) {
    edit(first);
    EXPECT_EQ(bar->frame().y(), 224);
    delete first;
    EXPECT_EQ(bar->responder(), nullptr);
    testsupport::tap(bar->cancelButton());  // nothing to close
    bar->dismiss();
    EXPECT_EQ(bar->frame().y(), 480);
}

// Wherever its superview lies (a screen under a navigation bar, a list scrolled down), the bar
// rests on the keyboard's edge in the window, read back from the drawn window: the row of window
// pixels just above the keyboard is the bar's. A bar in no window does not move.
TEST_F(PublicKeyboardTabBarTest, RestsOnTheKeyboardsEdgeWhateverItsSuperview) {
    const qreal keyboardTop = platform::Keyboard::shownFrame().top();
    for (const qreal top : {64.0, -300.0}) {
        SCOPED_TRACE(top);
        auto* holder = new platform::View(QRectF(0, top, 320, 900));
        auto* inner = new PublicKeyboardTabBar(QRectF(0, 480, 320, 40));
        inner->setBackgroundColor(Qt::red);
        holder->addSubview(inner);
        window()->windowView()->addSubview(holder);
        edit(first);
        const QRectF drawn = inner->convertRectToView(inner->bounds(), nullptr);
        EXPECT_EQ(drawn.bottom(), keyboardTop);
        const QImage shot = window()->grab().toImage();
        EXPECT_EQ(shot.pixelColor(160, int(keyboardTop) - 20), QColor(Qt::red));
        first->resignFirstResponder();
        testsupport::settle();
        delete holder;
    }
    auto* away = new PublicKeyboardTabBar(QRectF(0, 480, 320, 40));
    edit(second);
    EXPECT_EQ(away->frame().y(), 480);
    delete away;
}

}  // namespace
