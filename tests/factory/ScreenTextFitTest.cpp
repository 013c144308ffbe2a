// Every text of the photo editor's screens fits its place, at each window scale: the editor, its
// compare screen and every tool screen, on a filed photo.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "factory/editor/FacCompareViewController.h"
#include "factory/tools/FacCutViewController.h"
#include "platform/ui/Button.h"
#include "shell/image/COImage.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

namespace {

using platform::View;
using testsupport::settle;

class EditorScreens : public testsupport::EditorTest {
public:
    View* openEditorScreen() {
        photo = testsupport::filedPhoto(false, qRgb(40, 120, 200));
        EXPECT_NE(photo, nullptr);
        openEditor(photo);
        return navigation->view();
    }
    View* openToolScreen(const char* name) {
        openEditorScreen();
        FactorySubViewController* tool = openTool(QString::fromLatin1(name));
        EXPECT_NE(tool, nullptr);
        return navigation->view();
    }
    View* openCompare() {
        openEditorScreen();
        testsupport::tap(editor->compareButton());
        settle();
        platform::ViewController* shown = navigation->presentedViewController();
        return shown ? shown->view() : nullptr;
    }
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

const Screen kScreens[] = {
    {"Editor", [](EditorScreens& s) { return s.openEditorScreen(); }},
    {"Compare", [](EditorScreens& s) { return s.openCompare(); }},
    {"Rotate", [](EditorScreens& s) { return tool(s, "FacRotateViewController"); }},
    {"Crop", [](EditorScreens& s) { return tool(s, "FacCutViewController"); }},
    {"CropProportions",
     [](EditorScreens& s) {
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

class EditorScreenTextFit : public EditorScreens, public testsupport::Sweep<EditorScreens> {
protected:
    void TearDown() override {
        while (testsupport::visibleAlert()) {
            testsupport::answerAlert(0);
        }
        EditorScreens::TearDown();
    }
};

TEST_P(EditorScreenTextFit, EveryTextFitsItsPlace) {
    testsupport::expectTextsFit<EditorScreens>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, EditorScreenTextFit, testsupport::sweepOver(kScreens),
                         testsupport::SweepName());

}  // namespace
