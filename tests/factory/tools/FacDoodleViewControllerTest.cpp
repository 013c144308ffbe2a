/*
 * Tests the doodle tool on a photo filed in one colour. The fixture opens the editor and then the
 * tool. One test checks the swatch table's length and a few fixed entries. The other walks the
 * tool from choosing a swatch, through a stroke and the zoom button, to the save button, then
 * reads the working rendition back to check its size and the colours at the stroke and at the top
 * edge.
 */
#include "factory/tools/FacDoodleViewController.h"

#include <gtest/gtest.h>

#include "factory/tools/BrushCanvasFixture.h"
#include "factory/tools/DoodleColorTable.h"
#include "platform/ui/ScrollView.h"
#include "shell/image/COImage.h"
#include "shell/theme/PublicStyleManager.h"
#include "support/EditorHelpers.h"
#include "support/UiHelpers.h"

namespace {

using testsupport::settle;
using testsupport::tap;

// The colour the filed photo is made of; after applying, it is expected at row 3, well away from
// the stroke drawn across the middle.
constexpr QRgb kColour = qRgb(30, 90, 200);

class FacDoodleViewControllerTest : public testsupport::EditorTest {
protected:
    // Returns null when the photo could not be filed or the tool is not a FacDoodleViewController,
    // so each test's ASSERT_NE stops before touching a tool; the editor is opened before the tool
    // is looked up by name.
    FacDoodleViewController* openDoodle() {
        photo = testsupport::filedPhoto(false, kColour);
        if (!photo) {
            return nullptr;
        }
        openEditor(photo);
        return qobject_cast<FacDoodleViewController*>(
            openTool(QStringLiteral("FacDoodleViewController")));
    }
    std::shared_ptr<COImage> photo;
};

// Twenty-four entries: the first is built from components with alpha 1, index 21 is white and the
// last is black.
TEST(DoodleColorTableTest, TwentyFourOpaqueColoursInTheirOrder) {
    const QList<FacColorDO> colours = doodleColorArray();
    ASSERT_EQ(colours.size(), 24);
    EXPECT_EQ(colours.first(), FacColorDO::facColorWithRedGreenBlueAlpha(222, 128, 128, 1));
    EXPECT_EQ(colours[21].color(), QColor(Qt::white));
    EXPECT_EQ(colours.last().color(), QColor(Qt::black));
}

TEST_F(FacDoodleViewControllerTest, PaintsInTheChosenColourAndApplyKeepsThePhotoSize) {
    FacDoodleViewController* tool = openDoodle();
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->tapView(), nullptr);
    EXPECT_EQ(tool->type(), 0);
    EXPECT_EQ(tool->colorIndex(), 1);
    EXPECT_EQ(tool->currentPencelSize(), 15);
    const QSize working = photo->modifyImage().size();

    // The colour strip is one 50-point cell per colour, 24 × 50 = 1200 wide and 40 high, so the
    // swatch at x 100 is the third cell (100 / 50 = 2).
    tap(tool->colorButton());
    settle();
    ASSERT_NE(tool->colorView(), nullptr);
    EXPECT_EQ(tool->colorView()->contentSize(), QSizeF(24 * 50, 40));
    auto* swatch = qobject_cast<platform::Button*>(tool->colorView()->viewWithTag(202));
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->frame().x(), 100);
    // Choosing a swatch moves the colour index from 1 to 3 and also switches the type from 0 to 1,
    // so the stroke below paints.
    tool->changePencilColor(swatch);  // colour 3
    settle();
    EXPECT_EQ(tool->colorIndex(), 3);
    EXPECT_EQ(tool->type(), 1);

    // The stroke runs along the shown photo's vertical middle, 5 points in from each side.
    const QRectF shown = tool->tapView()->tapSubview()->frame();
    brushtest::stroke(*tool->tapView(), QPointF(shown.left() + 5, shown.center().y()),
                      QPointF(shown.right() - 5, shown.center().y()));
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_TRUE(tool->topBarSaveButton()->isEnabled());

    tap(tool->zoomButton());
    settle();
    EXPECT_EQ(tool->colorButton()->imageForState(platform::ControlState::Normal),
              PublicStyleManager::sharedPublicStyleManager().getStyledImage(
                  QStringLiteral("FacDoodle/fa_tyjm_ys3_btn")));

    tap(tool->topBarSaveButton());
    settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    const QImage applied = photo->modifyImage();
    EXPECT_EQ(applied.size(), working);
    EXPECT_EQ(applied.pixel(applied.width() / 2, applied.height() / 2), qRgb(132, 20, 20));
    EXPECT_EQ(QColor(applied.pixel(applied.width() / 2, 3)), QColor(kColour));
}

}  // namespace
