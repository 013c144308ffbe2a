// What the user has not seen takes no key: an alert or a sheet put up within a frame of a key
// press is not answered by the next press before the window draws it; and no key layer keeps the
// keys for ever, however little of it the window can draw.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "support/AlertHelpers.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::TextField;
using platform::View;
using testsupport::pressKey;

QString keyText(int key) {
    return key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r");
}

// Hears the boxes being answered. A QObject, so a box outliving the test forgets it.
class AnswerRecorder : public QObject,
                       public platform::AlertViewDelegate,
                       public platform::ActionSheetDelegate {
public:
    int answers = 0;
    void alertViewWillDismissWithButtonIndex(platform::AlertView*, int) override { ++answers; }
    void actionSheetWillDismissWithButtonIndex(platform::ActionSheet*, int) override { ++answers; }
};

class ShowOnReturn : public platform::TextFieldDelegate {
public:
    std::function<void()> show;
    bool textFieldShouldReturn(TextField*) override {
        show();
        return false;
    }
};

class KeyRouterUnseenFixture : public testsupport::UiTest {
protected:
    void showScreen() {
        screen = showRoot(new platform::ViewController);
        field = new TextField(QRectF(20, 60, 280, 31));
        field->setText(QStringLiteral("secret"));
        screen->view()->addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        testsupport::settle();
    }
    void press(int key) { pressKey(window(), key, Qt::NoModifier, keyText(key)); }

    platform::ViewController* screen = nullptr;
    TextField* field = nullptr;
};

// What Return in a field puts up at once (a sign-in refused within a frame), and the key that
// would answer it.
struct UnseenBox {
    const char* name;
    std::function<void(AnswerRecorder*)> show;
    int key;
};

const UnseenBox kUnseenBoxes[] = {
    {"AlertAndReturn",
     [](AnswerRecorder* heard) {
         (new platform::AlertView(QStringLiteral("Error"),
                                  QStringLiteral("Invalid email or password."), heard,
                                  QStringLiteral("Close"), {}))
             ->show();
     },
     Qt::Key_Return},
    {"AlertAndEscape",
     [](AnswerRecorder* heard) {
         (new platform::AlertView(QStringLiteral("Delete"), QStringLiteral("Delete it?"), heard,
                                  QStringLiteral("Cancel"), {QStringLiteral("Delete")}))
             ->show();
     },
     Qt::Key_Escape},
    {"ActionSheetAndEscape",
     [](AnswerRecorder* heard) {
         (new platform::ActionSheet(QString(), heard, QStringLiteral("Cancel"), QString(),
                                    {QStringLiteral("Take Photo")}))
             ->showInView(nullptr);
     },
     Qt::Key_Escape},
};

class KeyRouterUnseenBoxTest : public KeyRouterUnseenFixture,
                               public ::testing::WithParamInterface<UnseenBox> {};

// The next key, pressed before the window has drawn the box, answers nothing (the box's own
// delegate hears no answer); once drawn, the key answers it.
TEST_P(KeyRouterUnseenBoxTest, WhatAKeyPutUpTakesNoKeyUntilItIsDrawn) {
    const UnseenBox& box = GetParam();
    showScreen();
    AnswerRecorder heard;
    ShowOnReturn showing;
    showing.show = [&] { box.show(&heard); };
    field->setDelegate(&showing);
    press(Qt::Key_Return);
    field->setDelegate(nullptr);
    ASSERT_TRUE(testsupport::visibleAlert() || testsupport::visibleActionSheet());
    press(box.key);
    EXPECT_EQ(heard.answers, 0) << "answered before it was drawn";
    EXPECT_EQ(field->text(), QStringLiteral("secret"));

    testsupport::settle();
    press(box.key);
    testsupport::settle();
    EXPECT_EQ(heard.answers, 1) << "not answered once drawn";
}

INSTANTIATE_TEST_SUITE_P(Boxes, KeyRouterUnseenBoxTest, ::testing::ValuesIn(kUnseenBoxes),
                         [](const ::testing::TestParamInfo<UnseenBox>& info) {
                             return std::string(info.param.name);
                         });

// A key layer shown over the screen as the window may (or may not) be able to draw it.
struct LayerPlacing {
    const char* name;
    // Puts `layer` (a key layer) on `screen`.
    std::function<void(View* screen, View* layer)> place;
    // Whether the window draws any of it (a point, a part under a clip, a panel it holds): then
    // the first key after a frame is answered.
    bool drawn;
};

const LayerPlacing kLayerPlacings[] = {
    {"InTheWindow",
     [](View* screen, View* layer) {
         layer->setFrame(QRectF(20, 100, 280, 200));
         screen->addSubview(layer);
     },
     true},
    {"UnderAnOpaqueView",
     [](View* screen, View* layer) {
         layer->setFrame(QRectF(20, 100, 280, 200));
         screen->addSubview(layer);
         auto* cover = new View(QRectF(0, 0, 320, 460));
         cover->setBackgroundColor(Qt::black);
         screen->addSubview(cover);
     },
     true},
    {"EmptyHoldingAPanel",
     [](View* screen, View* layer) {
         layer->setFrame(QRectF(20, 100, 0, 0));
         auto* panel = new View(QRectF(0, 0, 280, 200));
         panel->setBackgroundColor(Qt::white);
         layer->addSubview(panel);
         screen->addSubview(layer);
     },
     true},
    {"Empty",
     [](View* screen, View* layer) {
         layer->setFrame(QRectF(160, 200, 0, 0));
         screen->addSubview(layer);
     },
     true},
    {"BelowTheWindow",
     [](View* screen, View* layer) {
         layer->setFrame(QRectF(0, 700, 320, 200));
         screen->addSubview(layer);
     },
     false},
    {"ClippedAway",
     [](View* screen, View* layer) {
         auto* holder = new View(QRectF(0, 100, 320, 100));
         holder->setClipsToBounds(true);
         layer->setFrame(QRectF(0, 150, 320, 100));
         holder->addSubview(layer);
         screen->addSubview(holder);
     },
     true},
    {"Transparent",
     [](View* screen, View* layer) {
         layer->setFrame(QRectF(20, 100, 280, 200));
         layer->setAlpha(0);
         screen->addSubview(layer);
     },
     false},
};

class KeyRouterLayerPlacingTest : public KeyRouterUnseenFixture,
                                  public ::testing::WithParamInterface<LayerPlacing> {};

// Escape reaches the layer: at once when the window drew something of it, else after the one
// key a frame takes; never lost for good, and never to the field beneath.
TEST_P(KeyRouterLayerPlacingTest, EveryShownKeyLayerTakesKeysAfterAFrame) {
    const LayerPlacing& placing = GetParam();
    showScreen();
    auto* layer = new View(QRectF());
    layer->setBackgroundColor(Qt::white);
    layer->setKeyLayer(true);
    int escapes = 0;
    platform::KeyRouter::setAnswers(layer, [&escapes] { ++escapes; }, {});
    placing.place(screen->view(), layer);
    testsupport::settle();

    press(Qt::Key_Escape);
    EXPECT_EQ(escapes, placing.drawn ? 1 : 0);
    testsupport::settle();
    press(Qt::Key_Escape);
    EXPECT_EQ(escapes, placing.drawn ? 2 : 1) << "the layer never takes the keys";
    press(Qt::Key_Escape);
    EXPECT_EQ(escapes, placing.drawn ? 3 : 2);
    EXPECT_EQ(field->text(), QStringLiteral("secret"));
}

INSTANTIATE_TEST_SUITE_P(Placings, KeyRouterLayerPlacingTest, ::testing::ValuesIn(kLayerPlacings),
                         [](const ::testing::TestParamInfo<LayerPlacing>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
