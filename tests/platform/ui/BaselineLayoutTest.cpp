// A text field placed beside a label through BaselineLayout draws what is typed, and its caret,
// on the label's baseline, read back from the drawn window at every scale: for every border
// style and vertical alignment of the field, with the label's font larger, equal and smaller,
// and with the label's row taller or shorter than the field.
#include "platform/ui/BaselineLayout.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "support/InputBaselines.h"
#include "support/PlatformTest.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

namespace {

using platform::BaselineLayout;
using platform::ContentVerticalAlignment;
using platform::Font;
using platform::Label;
using platform::TextBorderStyle;
using platform::TextField;

struct Fonts {
    const char* name;
    QFont label;
    QFont input;
    qreal labelHeight;  // the label's frame; the field's is 30 points
};

const Fonts kFonts[] = {
    {"Equal", Font::systemFontOfSize(15), Font::systemFontOfSize(15), 36},
    {"BoldLabelOverSmallInput", Font::boldSystemFontOfSize(17), Font::systemFontOfSize(12), 44},
    {"SmallLabelBesideLargeInput", Font::systemFontOfSize(12), Font::systemFontOfSize(20), 22},
};
const TextBorderStyle kBorders[] = {TextBorderStyle::None, TextBorderStyle::Line,
                                    TextBorderStyle::Bezel, TextBorderStyle::RoundedRect};
const ContentVerticalAlignment kAlignments[] = {ContentVerticalAlignment::Top,
                                                ContentVerticalAlignment::Center,
                                                ContentVerticalAlignment::Bottom};

struct Row {
    std::string name;
    Fonts fonts;
    TextBorderStyle border;
    ContentVerticalAlignment alignment;
};

// Every pairing of the three.
std::vector<Row> everyRow() {
    const char* const borderNames[] = {"None", "Line", "Bezel", "RoundedRect"};
    const char* const alignmentNames[] = {"Top", "Center", "Bottom"};
    std::vector<Row> rows;
    for (const Fonts& fonts : kFonts) {
        for (size_t b = 0; b < std::size(kBorders); ++b) {
            for (size_t a = 0; a < std::size(kAlignments); ++a) {
                rows.push_back(
                    {std::string(fonts.name) + "_" + borderNames[b] + "_" + alignmentNames[a],
                     fonts, kBorders[b], kAlignments[a]});
            }
        }
    }
    return rows;
}

class BaselineLayoutTest : public testsupport::UiTest,
                           public ::testing::WithParamInterface<std::tuple<Row, double>> {};

TEST_P(BaselineLayoutTest, TypedTextAndCaretSitOnTheLabelsBaseline) {
    const auto& [row, scale] = GetParam();
    window()->setScale(scale);
    auto* screen = showRoot(new platform::ViewController);
    platform::View* root = screen->view();
    root->setBackgroundColor(Qt::white);
    // The row lies in a view of its own, away from the root's origin, as form rows do.
    auto* line = new platform::View(QRectF(6, 93.5, 308, 60));
    line->setBackgroundColor(Qt::white);
    root->addSubview(line);
    auto* label = new Label(QRectF(4, 30 - row.fonts.labelHeight / 2, 90, row.fonts.labelHeight));
    label->setText(QStringLiteral("Subject"));
    label->setFont(row.fonts.label);
    label->setTextColor(QColor(0x80, 0x80, 0x80));
    line->addSubview(label);
    auto* input = new TextField(QRectF(96, 15, 200, 30));
    input->setFont(row.fonts.input);
    input->setBorderStyle(row.border);
    input->setContentVerticalAlignment(row.alignment);
    line->addSubview(input);
    BaselineLayout::placeOnLabelBaseline(input, label);
    testsupport::settle();

    const QList<testsupport::LabelledInput> rows = testsupport::labelledInputs(root);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].input, input);
    EXPECT_EQ(testsupport::baselineMisfit(window(), rows[0]), QString());
}

INSTANTIATE_TEST_SUITE_P(Rows, BaselineLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(everyRow()),
                                            ::testing::ValuesIn(testsupport::kCheckedScales)),
                         [](const ::testing::TestParamInfo<std::tuple<Row, double>>& info) {
                             return std::get<0>(info.param).name + "_" +
                                    testsupport::scaleName(std::get<1>(info.param));
                         });

}  // namespace
