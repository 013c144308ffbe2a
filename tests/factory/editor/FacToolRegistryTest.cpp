/*
 * Runs twelve menu tools, six beauty and six element, each given by a menu group and a controller
 * class name. Each test opens the editor on a filed photo, taps the group button and finds the
 * menu button that targets the class. It then checks that tool's art and label in the menu table.
 * Finally it taps the button and expects a new screen of that class, titled with the class name,
 * with a localized hint under that name.
 */
#include "factory/editor/FacToolRegistry.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "factory/editor/FacMenuTable.h"
#include "factory/editor/FacNavigateButton.h"
#include "factory/editor/FactoryViewController.h"
#include "platform/core/Bundle.h"
#include "shell/image/COImage.h"
#include "shell/theme/PublicStyleManager.h"
#include "support/EditorHelpers.h"
#include "support/LogCapture.h"
#include "support/UiHelpers.h"

namespace {

struct MenuTool {
    FacMenuGroup group;
    std::string name;
};

// Parameters print as their names in test failures.
void PrintTo(const MenuTool& c, std::ostream* out) {
    *out << c.name;
}

// The EditorTest fixture provides the editor and navigation used below. WithParamInterface
// supplies the MenuTool of each case.
class FacToolRegistryTest : public testsupport::EditorTest,
                            public ::testing::WithParamInterface<MenuTool> {};

// The beauty tools open from their menu buttons as screens of their own class, titled with
// their texts, the buttons drawn with their art.
TEST_P(FacToolRegistryTest, TheMenuButtonOpensTheTool) {
    const QString name = QString::fromStdString(GetParam().name);
    const auto photo = testsupport::filedPhoto(false, qRgb(120, 90, 60));
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    testsupport::tap(editor->groupButton(GetParam().group));
    testsupport::settle();
    FacNavigateButton* button = nullptr;
    // If several buttons target the same class, the last one found is the one tapped.
    for (FacNavigateButton* candidate : editor->menuButtons()) {
        if (candidate->toControllerName() == name) {
            button = candidate;
        }
    }
    ASSERT_NE(button, nullptr);
    // A localized string that equals its key is taken to mean the strings table has no text for
    // it.
    for (const FacMenuTool& tool : FacMenuTable::entry(GetParam().group).tools) {
        if (tool.className == name) {
            EXPECT_FALSE(
                PublicStyleManager::sharedPublicStyleManager().getStyledImage(tool.art).isNull());
            EXPECT_NE(platform::localizedString(tool.labelKey), tool.labelKey);
        }
    }

    // The log capture starts before the tap, so any "Not available yet" message the tap logs is
    // caught.
    LogCapture log;
    testsupport::tap(button);
    testsupport::settle();
    EXPECT_FALSE(log.contains(QStringLiteral("Not available yet")));
    platform::ViewController* screen = navigation->topViewController();
    // The top screen must be a new one, not the editor still in place.
    ASSERT_NE(screen, editor);
    EXPECT_EQ(QString::fromLatin1(screen->metaObject()->className()), name);
    EXPECT_EQ(screen->title(), name);
    // Its hint text is there for the hint button.
    EXPECT_NE(platform::localizedString(name), name);
}

// Both instantiations share the fixture. gtest prefixes each case with BeautyTools or
// ElementTools, so the names built from the class names stay unique.
INSTANTIATE_TEST_SUITE_P(
    BeautyTools, FacToolRegistryTest,
    ::testing::Values(MenuTool{FacMenuGroup::Face, "FacFaceLiftViewController"},
                      MenuTool{FacMenuGroup::Face, "FacAcneViewController"},
                      MenuTool{FacMenuGroup::Face, "FacWhiteningViewController"},
                      MenuTool{FacMenuGroup::Face, "FacLipGlossViewController"},
                      MenuTool{FacMenuGroup::Eyes, "FacZoomEyeViewController"},
                      MenuTool{FacMenuGroup::Hair, "FacHairDyeViewController"}),
    [](const ::testing::TestParamInfo<MenuTool>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    ElementTools, FacToolRegistryTest,
    ::testing::Values(MenuTool{FacMenuGroup::Face, "FacBlushViewController"},
                      MenuTool{FacMenuGroup::Eyes, "FacEyePupilViewController"},
                      MenuTool{FacMenuGroup::Eyes, "FacEyeLashViewController"},
                      MenuTool{FacMenuGroup::Eyes, "FacEyeBrowViewController"},
                      MenuTool{FacMenuGroup::Eyes, "FacEyeShadowViewController"},
                      MenuTool{FacMenuGroup::Hair, "FacWigViewController"}),
    [](const ::testing::TestParamInfo<MenuTool>& info) { return info.param.name; });

}  // namespace
