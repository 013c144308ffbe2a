/*
 * Tests the size tool. sliderRangesForSize is checked against a table: in these cases each side's
 * slider ends at the side itself once the long side reaches 1200, otherwise it reaches 1200 or
 * doubles, whichever is smaller, and it starts at a tenth of its top. Table-driven steps (sliders,
 * ratio lock toggle, presets, zoom) run on a real editor, and the size stored on save is compared.
 * A last test checks preset labels, the save button and reset.
 */
#include "factory/tools/FacSizeViewController.h"

#include <QString>

#include <gtest/gtest.h>

#include "shell/image/COImage.h"
#include "support/EditorHelpers.h"
#include "support/UiHelpers.h"

namespace {

using Ranges = FacSizeViewController::SliderRanges;
using Range = FacSizeViewController::SliderRange;

struct RangeCase {
    const char* name;
    QSize picture;
    Ranges expected;
};

const RangeCase kRangeCases[] = {
    {"LongSideOver1200ShrinksOnly", {2000, 1500}, {{200, 2000, 2000}, {150, 1500, 1500}}},
    {"LongSideOf1200ShrinksOnly", {900, 1200}, {{90, 900, 900}, {120, 1200, 1200}}},
    {"LongSideAbove600GrowsTo1200", {1000, 800}, {{120, 1200, 1000}, {96, 960, 800}}},
    {"LongSideOf600OrLessDoubles", {500, 500}, {{100, 1000, 500}, {100, 1000, 500}}},
    {"TallSmallPicture", {300, 600}, {{60, 600, 300}, {120, 1200, 600}}},
};

class SizeSliderRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SizeSliderRangeTest, FollowTheLongerSide) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(FacSizeViewController::sliderRangesForSize(c.picture.width(), c.picture.height()),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SizeSliderRangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                             return std::string(info.param.name);
                         });

// One user step on the size screen.
struct Step {
    enum Kind { Width, Height, Toggle, Preset, Zoom } kind;
    // A preset tag is the button index plus 100, undone when the step runs.
    float value = 0;  // slider value, or the preset's tag
};

struct SizeCase {
    const char* name;
    QSize picture;
    std::vector<Step> steps;
    QSize stored;
};

const SizeCase kSizeCases[] = {
    {"WidthKeepsTheRatio", {2000, 1500}, {{Step::Width, 1000}}, {1000, 750}},
    {"HeightKeepsTheRatio", {2000, 1500}, {{Step::Height, 300}}, {400, 300}},
    {"EnlargesUpTo1200", {1000, 800}, {{Step::Width, 1200}}, {1200, 960}},
    {"WidthStopsAtItsRange", {2000, 1500}, {{Step::Width, 5000}}, {2000, 1500}},
    {"SmallestWidth", {1000, 800}, {{Step::Width, 120}}, {120, 96}},
    {"FreeWidthAndHeight",
     {2000, 1500},
     {{Step::Toggle}, {Step::Width, 1000}, {Step::Height, 1000}},
     {1000, 1000}},
    {"RatioOfTheMomentKeptWhenTurnedOnAgain",
     {2000, 1500},
     {{Step::Toggle}, {Step::Height, 1000}, {Step::Toggle}, {Step::Width, 1000}},
     {1000, 500}},
    {"PresetBeyondTheSliderRange", {4000, 3000}, {{Step::Preset, 104}}, {640, 480}},
    {"SmallPresetKeepsTheOpeningRatio", {500, 500}, {{Step::Preset, 101}}, {100, 100}},
    {"PresetIgnoresTheFreeRatio",
     {2000, 1500},
     {{Step::Toggle}, {Step::Height, 1000}, {Step::Preset, 103}},
     {320, 240}},
    {"FractionalSidesRound", {1000, 333}, {{Step::Preset, 102}}, {200, 67}},
    {"ZoomChangesOnlyTheDisplay",
     {2000, 1500},
     {{Step::Width, 1000}, {Step::Zoom, 5}},
     {1000, 750}},
};

class FacSizeViewControllerTest : public testsupport::EditorTest,
                                  public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FacSizeViewControllerTest, StepsGiveTheStoredSize) {
    const SizeCase& c = GetParam();
    auto photo = testsupport::filedPhoto(false, qRgb(90, 140, 30));
    ASSERT_NE(photo, nullptr);
    QImage picture(c.picture, QImage::Format_RGB32);
    picture.fill(qRgb(90, 140, 30));
    photo->setImageHaveChanged(true);
    photo->setModifyImage(picture);
    photo->setImageHaveChanged(false);
    openEditor(photo);
    auto* tool =
        qobject_cast<FacSizeViewController*>(openTool(QStringLiteral("FacSizeViewController")));
    ASSERT_NE(tool, nullptr);

    for (const Step& step : c.steps) {
        switch (step.kind) {
            case Step::Width:
                // The value is set first and then the slider handler is called, so the handler
                // reads the new value.
                tool->widthSlider()->setValue(step.value);
                tool->slideWidth(tool->widthSlider());
                break;
            case Step::Height:
                tool->heightSlider()->setValue(step.value);
                tool->slideHeight(tool->heightSlider());
                break;
            case Step::Toggle:
                testsupport::tap(tool->scaleSwitchButton());
                break;
            case Step::Preset:
                tool->showConstrainView();
                testsupport::settle();
                testsupport::tap(tool->contrainButton(static_cast<int>(step.value) - 100));
                break;
            case Step::Zoom:
                tool->zoomSlider()->setValue(step.value);
                tool->changeZoomSlider(tool->zoomSlider());
                break;
        }
        testsupport::settle();
    }
    // The width label shows the tool's width cut to a whole number.
    EXPECT_EQ(tool->widthLabel()->text(), QString::number(static_cast<int>(tool->imgWidth())));
    tool->saveCurrentImage();
    EXPECT_EQ(photo->modifyImage().size(), c.stored);
    // The flat fill must survive resampling, so the centre colour stays close to the original.
    EXPECT_TRUE(testsupport::closeTo(testsupport::centreColour(photo->modifyImage()),
                                     QColor(qRgb(90, 140, 30))));
}

INSTANTIATE_TEST_SUITE_P(Inputs, FacSizeViewControllerTest, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return std::string(info.param.name);
                         });

using FacSizeScreenTest = testsupport::EditorTest;

TEST_F(FacSizeScreenTest, PresetLabelsAndResetFollowTheOpeningPicture) {
    auto photo = testsupport::filedPhoto(false, qRgb(10, 10, 10));
    ASSERT_NE(photo, nullptr);
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    photo->setImageHaveChanged(true);
    photo->setModifyImage(picture);
    photo->setImageHaveChanged(false);
    openEditor(photo);
    auto* tool =
        qobject_cast<FacSizeViewController*>(openTool(QStringLiteral("FacSizeViewController")));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->constrainLabel(4)->text(), QStringLiteral("640×480 Extra Large"));
    // For 4000 wide, the lowest width is a tenth of the side.
    EXPECT_EQ(tool->widthSlider()->minimumValue(), 400.0F);
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());

    tool->widthSlider()->setValue(1000);
    tool->slideWidth(tool->widthSlider());
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_TRUE(tool->topBarSaveButton()->isEnabled());
    // 1000 wide at 4:3 gives 750 high.
    EXPECT_EQ(tool->heightLabel()->text(), QStringLiteral("750"));

    // Reset returns to the opening size, clears the changed flag and disables saving again.
    tool->resetCurrentImageView();
    testsupport::settle();
    EXPECT_EQ(tool->imgWidth(), 4000);
    EXPECT_EQ(tool->imgHeight(), 3000);
    EXPECT_EQ(tool->widthSlider()->value(), 4000.0F);
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
}

}  // namespace
