// The collage's Export card: the title of each of its buttons is drawn centred on the button
// (within a pixel) at every scale the window draws at, read back from the drawn window.
#include "jigsaw/screen/PJExportView.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/DrawnInk.h"
#include "support/PlatformTest.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

namespace {

using platform::Button;

struct Exit {
    const char* name;
    Button* (PJExportView::*button)() const;
};

const Exit kExits[] = {
    {"SavedPhotos", &PJExportView::saveButton},
    {"Albums", &PJExportView::saveToDocButton},
    {"Share", &PJExportView::shareButton},
    {"Cancel", &PJExportView::cancelButton},
};

class PJExportViewTest : public testsupport::UiTest,
                         public ::testing::WithParamInterface<std::tuple<Exit, double>> {};

TEST_P(PJExportViewTest, TheButtonsTitleIsCentredOnIt) {
    const auto& [exit, scale] = GetParam();
    window()->setScale(scale);
    platform::View* root = showRoot(new platform::ViewController)->view();
    auto* card = new PJExportView(QRectF());
    root->addSubview(card);
    testsupport::settle();
    Button* button = (card->*exit.button)();
    ASSERT_FALSE(button->currentTitle().trimmed().isEmpty());

    const QRect ink = testsupport::inkOf(window(), button->titleLabel());
    ASSERT_FALSE(ink.isEmpty()) << "the title draws nothing";
    const QRectF frame = button->convertRectToView(button->bounds(), nullptr);
    // Pixel columns: the ink spans [left, right + 1).
    EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, frame.center().x() * scale, 1.0)
        << "ink on window columns " << ink.left() << "-" << ink.right() << ", the button on "
        << frame.left() * scale << "-" << frame.right() * scale;
}

INSTANTIATE_TEST_SUITE_P(Exits, PJExportViewTest, testsupport::atEveryScale(kExits),
                         testsupport::SweepName());

}  // namespace
