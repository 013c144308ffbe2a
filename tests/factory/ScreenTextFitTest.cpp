// Every text of the photo editor's screens fits its place, and every control of them shows, at
// each window scale: the editor, its compare screen and every tool screen, on a filed photo.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "factory/editor/FacCompareViewController.h"
#include "factory/overlay/FacWordViewController.h"
#include "factory/tools/FacCutViewController.h"
#include "platform/ui/Button.h"
#include "shell/image/COImage.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/KeyboardBars.h"
#include "support/ShownControls.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

namespace {

using platform::View;
using testsupport::settle;

// Each opener starts from a new filed photo in the editor. openToolScreen and openCompare build on
// openEditorScreen, so every screen is reached from a freshly opened editor. Each returns the view
// to check.
class EditorScreens : public testsupport::EditorTest {
public:
    View* openEditorScreen() {
        // The photo is kept in the fixture, not a local, so it lives as long as the test.
        photo = testsupport::filedPhoto(false, qRgb(40, 120, 200));
        EXPECT_NE(photo, nullptr);
        openEditor(photo);
        // Returns the navigation controller's whole view, so bars around the editor are checked
        // too.
        return navigation->view();
    }
    View* openToolScreen(const char* name) {
        openEditorScreen();
        // openTool takes the tool's class name as text. If it yields null, the failure is recorded
        // and the navigation view is still returned.
        FactorySubViewController* tool = openTool(QString::fromLatin1(name));
        EXPECT_NE(tool, nullptr);
        return navigation->view();
    }
    View* openCompare() {
        openEditorScreen();
        testsupport::tap(editor->compareButton());
        settle();
        // The compare screen is presented rather than pushed, so it is read from
        // presentedViewController. With nothing presented the opener returns null.
        platform::ViewController* shown = navigation->presentedViewController();
        return shown ? shown->view() : nullptr;
    }
    // Null whenever the top screen is not a tool, for instance while the editor itself is on top.
    FactorySubViewController* topTool() const {
        return qobject_cast<FactorySubViewController*>(navigation->topViewController());
    }
    void setScale(double scale) { window()->setScale(scale); }

    std::shared_ptr<COImage> photo;
};

using Screen = testsupport::SweptScreen<EditorScreens>;

View* tool(EditorScreens& s, const char* name) {
    return s.openToolScreen(name);
}

// Rows checked by both the text-fit and the control suites. kMoreScreens below feeds only the
// control suite.
const Screen kScreens[] = {
    {"Editor", [](EditorScreens& s) { return s.openEditorScreen(); }},
    {"Compare", [](EditorScreens& s) { return s.openCompare(); }},
    {"Rotate", [](EditorScreens& s) { return tool(s, "FacRotateViewController"); }},
    {"Crop", [](EditorScreens& s) { return tool(s, "FacCutViewController"); }},
    {"CropProportions",
     [](EditorScreens& s) {
         // Opens crop, then taps its proportion button so the proportion choices show. It returns
         // the navigation view taken before the tap, which is the same view that now shows them.
         View* shown = tool(s, "FacCutViewController");
         auto* crop = qobject_cast<FacCutViewController*>(s.topTool());
         EXPECT_NE(crop, nullptr);
         if (crop) {
             testsupport::tap(crop->proportionButton());
             settle();
         }
         return shown;
     }},
    {"Size", [](EditorScreens& s) { return tool(s, "FacSizeViewController"); }},
    {"Brightness", [](EditorScreens& s) { return tool(s, "FacBrightnessViewController"); }},
    {"ColourTemplates", [](EditorScreens& s) { return tool(s, "FacColorTemplateViewController"); }},
    {"Doodle", [](EditorScreens& s) { return tool(s, "FacDoodleViewController"); }},
    {"Splash", [](EditorScreens& s) { return tool(s, "FacSplashViewController"); }},
    {"Mosaic", [](EditorScreens& s) { return tool(s, "FacMassaicViewController"); }},
    {"Distort", [](EditorScreens& s) { return tool(s, "FacDistortViewController"); }},
    {"Word", [](EditorScreens& s) { return tool(s, "FacWordViewController"); }},
};

// The word tool with one of its panels or its keyboard bar up.
View* wordTool(EditorScreens& s, platform::Button* (FacWordViewController::*button)() const) {
    // Same pattern as the crop row. The tapped button picks the panel; addButton brings up the
    // keyboard bar.
    View* shown = tool(s, "FacWordViewController");
    auto* word = qobject_cast<FacWordViewController*>(s.topTool());
    EXPECT_NE(word, nullptr);
    if (word) {
        testsupport::tap((word->*button)());
        settle();
    }
    return shown;
}

// The tool screens of the beauty, overlay, frame and scene tools, and the word tool's panels.
const Screen kMoreScreens[] = {
    {"WordColours",
     [](EditorScreens& s) { return wordTool(s, &FacWordViewController::colorsButton); }},
    {"WordFonts",
     [](EditorScreens& s) { return wordTool(s, &FacWordViewController::fontsButton); }},
    {"WordAlignment",
     [](EditorScreens& s) { return wordTool(s, &FacWordViewController::stylesButton); }},
    {"WordKeyboardBar",
     [](EditorScreens& s) { return wordTool(s, &FacWordViewController::addButton); }},
    {"FaceLift", [](EditorScreens& s) { return tool(s, "FacFaceLiftViewController"); }},
    {"ZoomEye", [](EditorScreens& s) { return tool(s, "FacZoomEyeViewController"); }},
    {"Acne", [](EditorScreens& s) { return tool(s, "FacAcneViewController"); }},
    {"Whitening", [](EditorScreens& s) { return tool(s, "FacWhiteningViewController"); }},
    {"HairDye", [](EditorScreens& s) { return tool(s, "FacHairDyeViewController"); }},
    {"LipGloss", [](EditorScreens& s) { return tool(s, "FacLipGlossViewController"); }},
    {"Blush", [](EditorScreens& s) { return tool(s, "FacBlushViewController"); }},
    {"Wig", [](EditorScreens& s) { return tool(s, "FacWigViewController"); }},
    {"EyePupil", [](EditorScreens& s) { return tool(s, "FacEyePupilViewController"); }},
    {"EyeLash", [](EditorScreens& s) { return tool(s, "FacEyeLashViewController"); }},
    {"EyeBrow", [](EditorScreens& s) { return tool(s, "FacEyeBrowViewController"); }},
    {"EyeShadow", [](EditorScreens& s) { return tool(s, "FacEyeShadowViewController"); }},
    {"Frame", [](EditorScreens& s) { return tool(s, "FacFrameViewController"); }},
    {"Scene", [](EditorScreens& s) { return tool(s, "FacSceneViewController"); }},
};

class EditorScreenTextFit : public EditorScreens, public testsupport::Sweep<EditorScreens> {
protected:
    // Answers every alert still up with its first answer, so that none is left open when the
    // editor fixture tears down.
    void TearDown() override {
        while (testsupport::visibleAlert()) {
            testsupport::answerAlert(0);
        }
        EditorScreens::TearDown();
    }
};

// Shares TearDown with the text-fit suite. It is a separate class so that it can be instantiated
// over both tables while text fit covers only kScreens.
class EditorScreenControls : public EditorScreenTextFit {};

TEST_P(EditorScreenTextFit, EveryTextFitsItsPlace) {
    testsupport::expectTextsFit<EditorScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, EditorScreenTextFit, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

TEST_P(EditorScreenControls, EveryControlShows) {
    testsupport::expectControlsShown<EditorScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, EditorScreenControls, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());
// The MoreScreens prefix keeps these test names apart from the Screens ones in the same suite.
INSTANTIATE_TEST_SUITE_P(MoreScreens, EditorScreenControls, testsupport::sweepOver(kMoreScreens),
                         testsupport::SweepName());

// The word tool's keyboard bar, up while a line is typed, is drawn on the keyboard's edge; the
// tool's view is not the screen's height.
class EditorKeyboardBar : public EditorScreens, public ::testing::WithParamInterface<double> {};

TEST_P(EditorKeyboardBar, TheWordToolsBarIsDrawnOnTheKeyboardsEdge) {
    // The scale is set before the editor opens, so the word tool is laid out at that scale from
    // the start.
    setScale(GetParam());
    wordTool(*this, &FacWordViewController::addButton);
    auto* word = qobject_cast<FacWordViewController*>(topTool());
    ASSERT_NE(word, nullptr);
    settle();
    // Checks the bar against the keyboard's edge in window terms, because the tool's own view is
    // not the screen's height.
    testsupport::expectDrawnOnKeyboardEdge(window(), word->editKeyBoardBGView());
}

// One test per scale in kCheckedScales, each named by scaleName.
INSTANTIATE_TEST_SUITE_P(Scales, EditorKeyboardBar,
                         ::testing::ValuesIn(testsupport::kCheckedScales),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return testsupport::scaleName(info.param);
                         });

}  // namespace
