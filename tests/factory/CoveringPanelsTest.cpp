// The tools' views that cover part of their screen and take answers (panels, the word tool's
// editing box, the colour templates' full preview) hold the keys while they show: the view in
// front holds them as a covering view, a letter leaves it open and the tool where it was, and
// Escape closes it as its own close, cancel or first mode button does. The table is every view the
// sources under factory/ hold through platform::CoveringView, read from the sources themselves, so
// a new one must join it (the editor's tool menu has its rows in the editor's own test).
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "factory/beauty/FacWarpViewController.h"
#include "factory/editor/FactorySubViewController.h"
#include "factory/overlay/FacWordElementMngView.h"
#include "factory/overlay/FacWordViewController.h"
#include "factory/overlay/ImageElementMngView.h"
#include "factory/overlay/ImageElementViewController.h"
#include "factory/tools/EffectPreviewView.h"
#include "factory/tools/FacColorTemplateViewController.h"
#include "factory/tools/FacCutViewController.h"
#include "factory/tools/FacDistortViewController.h"
#include "factory/tools/FacDrawBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "support/EditorHelpers.h"
#include "support/KeyboardHelpers.h"
#include "support/SourceFiles.h"
#include "support/UiHelpers.h"

namespace {

using platform::View;
using testsupport::settle;
using testsupport::tap;

// Whether `panel` stands above `bar` (rather than resting behind it).
bool standsAbove(const View* panel, const View* bar) {
    return panel && bar && panel->frame().bottom() <= bar->frame().top() + 0.5;
}

struct PanelCase {
    const char* name;
    // The source file (without extension) that holds the view.
    const char* source;
    const char* tool;
    // Opens the view over the open tool; answers whether it shows.
    std::function<std::function<bool()>(platform::ViewController* tool)> open;
};

// Opens one of the word tool's panels by its tab.
std::function<bool()> wordPanel(platform::ViewController* screen,
                                platform::Button* (FacWordViewController::*tab)() const) {
    auto* tool = qobject_cast<FacWordViewController*>(screen);
    tap((tool->*tab)());
    settle();
    return [tool] { return standsAbove(tool->bottomScrollView(), tool->bottomView()); };
}

// Opens one of the brush tools' panels by its bar button.
std::function<bool()> brushPanel(platform::ViewController* screen,
                                 platform::Button* (FacDrawBaseViewController::*button)() const) {
    auto* tool = qobject_cast<FacDrawBaseViewController*>(screen);
    tap((tool->*button)());
    settle();
    return [tool] { return !tool->secMenuView()->isHidden(); };
}

// The opacity panel of an overlay layer, as a new overlay placed on the photo shows it.
std::function<bool()> opacityPanel(ImageElementMngView* layer) {
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::magenta);
    layer->addNewElement(new platform::ImageView(picture));
    settle();
    return [layer] { return !layer->alphaSliderView()->isHidden(); };
}

const PanelCase kCases[] = {
    {"WordEditBox", "FacWordEditBox", "FacWordViewController",
     [](platform::ViewController* screen) -> std::function<bool()> {
         auto* tool = qobject_cast<FacWordViewController*>(screen);
         tap(tool->addButton());
         settle();
         return [tool] { return !tool->editTextView()->isHidden(); };
     }},
    {"WordColorPanel", "FacWordViewController", "FacWordViewController",
     [](platform::ViewController* screen) {
         return wordPanel(screen, &FacWordViewController::colorsButton);
     }},
    {"WordFontPanel", "FacWordViewController", "FacWordViewController",
     [](platform::ViewController* screen) {
         return wordPanel(screen, &FacWordViewController::fontsButton);
     }},
    {"WordAlignPanel", "FacWordViewController", "FacWordViewController",
     [](platform::ViewController* screen) {
         return wordPanel(screen, &FacWordViewController::stylesButton);
     }},
    {"WordOpacityPanel", "ImageElementMngView", "FacWordViewController",
     [](platform::ViewController* screen) {
         return opacityPanel(qobject_cast<FacWordViewController*>(screen)->tapView());
     }},
    {"DoodleColorPanel", "FacDrawBaseViewController", "FacDoodleViewController",
     [](platform::ViewController* screen) {
         return brushPanel(screen, &FacDrawBaseViewController::colorButton);
     }},
    {"DoodleSizePanel", "FacDrawBaseViewController", "FacDoodleViewController",
     [](platform::ViewController* screen) {
         return brushPanel(screen, &FacDrawBaseViewController::sizeButton);
     }},
    {"DoodleEraserPanel", "FacDrawBaseViewController", "FacDoodleViewController",
     [](platform::ViewController* screen) {
         return brushPanel(screen, &FacDrawBaseViewController::eraserButton);
     }},
    {"WhiteningColorPanel", "FacDrawBaseViewController", "FacWhiteningViewController",
     [](platform::ViewController* screen) {
         return brushPanel(screen, &FacDrawBaseViewController::colorButton);
     }},
    {"FaceLiftRadiusPanel", "ModeSliderBar", "FacFaceLiftViewController",
     [](platform::ViewController* screen) -> std::function<bool()> {
         // The warp mode and its panel come up by themselves once the opening zoom is done.
         auto* tool = qobject_cast<FacWarpViewController*>(screen);
         return [tool] { return standsAbove(tool->brushSizeSliderView(), tool->bottomView()); };
     }},
    {"DistortRadiusPanel", "ModeSliderBar", "FacDistortViewController",
     [](platform::ViewController* screen) -> std::function<bool()> {
         auto* tool = qobject_cast<FacDistortViewController*>(screen);
         tap(tool->distortButton());
         settle();
         return [tool] { return standsAbove(tool->brushSizeSliderView(), tool->bottomView()); };
     }},
    {"CutProportionPanel", "FacCutViewController", "FacCutViewController",
     [](platform::ViewController* screen) -> std::function<bool()> {
         auto* tool = qobject_cast<FacCutViewController*>(screen);
         tap(tool->proportionButton());
         settle();
         return [tool] { return tool->scaleView()->alpha() > 0; };
     }},
    {"BlushElementPanel", "ImageElementViewController", "FacBlushViewController",
     [](platform::ViewController* screen) -> std::function<bool()> {
         // The element panel rises by itself once the opening zoom is done.
         auto* tool = qobject_cast<ImageElementViewController*>(screen);
         return [tool] { return standsAbove(tool->selectionBackground(), tool->bottomView()); };
     }},
    {"BlushOpacityPanel", "ImageElementMngView", "FacBlushViewController",
     [](platform::ViewController* screen) {
         return opacityPanel(qobject_cast<ImageElementViewController*>(screen)->tapView());
     }},
    {"ColorTemplatePreview", "FacColorTemplateViewController", "FacColorTemplateViewController",
     [](platform::ViewController* screen) -> std::function<bool()> {
         auto* tool = qobject_cast<FacColorTemplateViewController*>(screen);
         EXPECT_TRUE(QTest::qWaitFor([tool] { return tool->dealingCount() == 0; }, 20000));
         tap(tool->cellButton(0, 0, 1));
         EXPECT_TRUE(QTest::qWaitFor(
             [tool] {
                 return tool->view()->isUserInteractionEnabled() &&
                        tool->resultPreviewImageView()->alpha() == 1.0;
             },
             20000));
         return [tool] { return tool->resultPreviewImageView()->alpha() > 0; };
     }},
};

class CoveringPanelsTest : public testsupport::EditorTest,
                           public testing::WithParamInterface<PanelCase> {};

TEST_P(CoveringPanelsTest, HoldsTheKeysAndClosesOnEscape) {
    const PanelCase& c = GetParam();
    const auto photo = testsupport::filedPhoto(false, qRgb(40, 120, 200));
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    platform::ViewController* tool = openTool(QString::fromLatin1(c.tool));
    ASSERT_NE(tool, nullptr);
    settle();
    const std::function<bool()> shows = c.open(tool);
    ASSERT_TRUE(shows()) << "the view did not open";
    View* front = platform::KeyRouter::frontLayer(*window());
    EXPECT_TRUE(platform::CoveringView::isHeld(front))
        << "the view in front does not hold the keys as a covering view";

    testsupport::typeText(window(), QStringLiteral("Q"));
    settle();
    EXPECT_TRUE(shows()) << "a letter closed the view";

    testsupport::pressKey(window(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    settle();
    EXPECT_FALSE(shows()) << "Escape did not close the view";
    EXPECT_NE(platform::KeyRouter::frontLayer(*window()), front)
        << "closed, the view still holds the keys";
    EXPECT_EQ(navigation->topViewController(), tool) << "Escape left the tool";
}

INSTANTIATE_TEST_SUITE_P(Views, CoveringPanelsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PanelCase>& info) {
                             return std::string(info.param.name);
                         });

// The table is every view the sources under factory/ hold through CoveringView.
TEST(CoveringPanelsTableTest, HasEveryViewTheSourcesHold) {
    QStringList holders;
    for (const QString& path : testsupport::sourcesMatching(
             QStringLiteral(PELMORA_SOURCE_DIR "/src/factory"),
             QRegularExpression(QStringLiteral("CoveringView::hold\\(")))) {
        const QString name = QFileInfo(path).completeBaseName();
        if (!holders.contains(name)) {
            holders << name;
        }
    }
    // The editor's tool menu has its rows in the editor's own test.
    QStringList inTable = {QStringLiteral("FacToolMenu")};
    for (const PanelCase& c : kCases) {
        if (!inTable.contains(QLatin1String(c.source))) {
            inTable << QLatin1String(c.source);
        }
    }
    holders.sort();
    inTable.sort();
    EXPECT_EQ(holders, inTable);
}

}  // namespace
