/*
 * Tests the rotate tool through its buttons and the turnedImage helper. A 3 x 2 picture of six
 * distinct colours is spelled as letters, so each sequence of taps in the table can be checked
 * against the exact spelling of the saved picture. A second test checks that the display scales
 * down while turned a quarter, returns to identity after a full turn back, and that saving adds
 * one undo step holding the full-size turned picture. The last test covers the helper's pixel
 * formats and null input.
 */
#include "factory/tools/FacRotateViewController.h"

#include <QString>

#include <gtest/gtest.h>

#include "factory/editor/FacUndoService.h"
#include "factory/tools/TurnedImage.h"
#include "shell/image/COImage.h"
#include "support/EditorHelpers.h"
#include "support/UiHelpers.h"

namespace {

const QString kTool = QStringLiteral("FacRotateViewController");

// Six colours, one per pixel of a 3 x 2 picture, named by letters:  a b c
//                                                                    d e f
QRgb colourOf(char letter) {
    // Any letter other than a to e, including 'f', maps to magenta.
    switch (letter) {
        case 'a':
            return qRgb(255, 0, 0);
        case 'b':
            return qRgb(0, 255, 0);
        case 'c':
            return qRgb(0, 0, 255);
        case 'd':
            return qRgb(255, 255, 0);
        case 'e':
            return qRgb(0, 255, 255);
        default:
            return qRgb(255, 0, 255);
    }
}

// Rows separated by '/'.
QImage pictureOf(const std::string& rows) {
    const QStringList lines = QString::fromStdString(rows).split(QLatin1Char('/'));
    // The width comes from the first row, so every row is expected to be that long.
    QImage image(static_cast<int>(lines.first().size()), static_cast<int>(lines.size()),
                 QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < lines.size(); ++y) {
        for (int x = 0; x < lines[y].size(); ++x) {
            image.setPixel(x, y, colourOf(lines[y][x].toLatin1()));
        }
    }
    return image;
}

std::string lettersOf(const QImage& image) {
    std::string rows;
    for (int y = 0; y < image.height(); ++y) {
        if (y > 0) {
            rows += '/';
        }
        for (int x = 0; x < image.width(); ++x) {
            // A pixel that matches none of the six colours stays '?', so a blended or shifted
            // colour shows up in the spelling.
            char found = '?';
            for (const char letter : std::string("abcdef")) {
                if (image.pixel(x, y) == colourOf(letter)) {
                    found = letter;
                }
            }
            rows += found;
        }
    }
    return rows;
}

struct TurnCase {
    const char* name;
    const char* buttons;  // L, R: quarter turns; H: mirror left-right; V: mirror up-down
    const char* expected;
};

// Each expected string is read in rows; for a right turn the left column d, a (bottom to top)
// becomes the top row "da".
const TurnCase kTurnCases[] = {
    {"Untouched", "", "abc/def"},
    {"FourRightTurnsAreTheIdentity", "RRRR", "abc/def"},
    {"FourLeftTurnsAreTheIdentity", "LLLL", "abc/def"},
    {"RightTurn", "R", "da/eb/fc"},
    {"LeftTurn", "L", "cf/be/ad"},
    {"TwoRightTurnsAreAHalfTurn", "RR", "fed/cba"},
    {"TwoLeftTurnsAreAHalfTurn", "LL", "fed/cba"},
    {"MirrorLeftRight", "H", "cba/fed"},
    {"MirrorUpDown", "V", "def/abc"},
    {"BothMirrorsAreAHalfTurn", "HV", "fed/cba"},
    {"MirrorThenTurn", "HR", "fc/eb/da"},
    {"TurnThenMirror", "RH", "ad/be/cf"},
    {"TurnThenMirrorUpDown", "RV", "fc/eb/da"},
    {"MirrorUpDownThenTurn", "VR", "ad/be/cf"},
    {"TurnMirrorTurnBackIsTheOtherMirror", "RHL", "def/abc"},
    {"MirrorTwiceIsTheIdentity", "HH", "abc/def"},
};

class FacRotateViewControllerTest : public testsupport::EditorTest,
                                    public ::testing::WithParamInterface<TurnCase> {
protected:
    // Returns null when no photo could be made, so callers assert on the result. The cast also
    // gives null if the opened tool is of another type.
    FacRotateViewController* openOn(const QImage& picture) {
        photo = testsupport::filedPhoto(false, qRgb(10, 20, 30));
        if (!photo) {
            return nullptr;
        }
        photo->setImageHaveChanged(true);  // remakes preview and icon from the new picture
        photo->setModifyImage(picture);
        photo->setImageHaveChanged(false);
        openEditor(photo);
        return qobject_cast<FacRotateViewController*>(openTool(kTool));
    }

    std::shared_ptr<COImage> photo;
};

TEST_P(FacRotateViewControllerTest, ButtonsRenderTheTurnedAndMirroredPictureExactly) {
    const TurnCase& turnCase = GetParam();
    FacRotateViewController* tool = openOn(pictureOf("abc/def"));
    ASSERT_NE(tool, nullptr);
    // Any letter other than L, R or H taps the up-down mirror.
    for (const char button : std::string(turnCase.buttons)) {
        switch (button) {
            case 'L':
                testsupport::tap(tool->leftButton());
                break;
            case 'R':
                testsupport::tap(tool->rightButton());
                break;
            case 'H':
                testsupport::tap(tool->leftRightButton());
                break;
            default:
                testsupport::tap(tool->upDownButton());
                break;
        }
        // Settling after each tap lets queued work from that tap finish before the next one.
        testsupport::settle();
    }
    // Writes the tool's result into the photo, which is then read back as letters.
    tool->saveCurrentImage();
    EXPECT_EQ(lettersOf(photo->modifyImage()), turnCase.expected);
}

INSTANTIATE_TEST_SUITE_P(Sequences, FacRotateViewControllerTest, ::testing::ValuesIn(kTurnCases),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                             return std::string(info.param.name);
                         });

using FacRotateApplyTest = FacRotateViewControllerTest;

TEST_F(FacRotateApplyTest, DisplayTurnsBackAndApplyAddsOneStepOfTheFullSizePicture) {
    // The odd, non-square size makes a quarter turn change the display scale and the picture's
    // shape.
    QImage picture(301, 200, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgb(40, 120, 200));
    picture.setPixel(0, 0, qRgb(250, 250, 0));  // the top-left corner, to follow
    FacRotateViewController* tool = openOn(picture);
    ASSERT_NE(tool, nullptr);
    // Saving stays disabled until the picture is turned.
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());

    // A quarter turn shrinks the display so the turned picture fits; the next one restores it.
    const float shortOverLong = tool->scaleTimes();
    // scaleTimes is below one for this non-square picture.
    EXPECT_LT(shortOverLong, 1.0F);
    testsupport::tap(tool->rightButton());
    // After a right turn, the point 100 along the top edge ends up 100 x scaleTimes down the
    // display.
    EXPECT_NEAR(tool->currentTransform().map(QPointF(100, 0)).y(), 100 * shortOverLong, 1e-3);
    // Right then right is a half turn, and two lefts bring it back to zero, so the transform must
    // be the identity again.
    testsupport::tap(tool->rightButton());
    testsupport::tap(tool->leftButton());
    testsupport::tap(tool->leftButton());
    EXPECT_EQ(tool->currentAngle(), 0);
    EXPECT_LT((tool->currentTransform().map(QPointF(7, 3)) - QPointF(7, 3)).manhattanLength(),
              1e-6);

    testsupport::tap(tool->leftButton());
    EXPECT_EQ(tool->currentAngle(), -90);
    // A single left turn leaves a non-zero angle, which enables saving.
    ASSERT_TRUE(tool->topBarSaveButton()->isEnabled());
    const int stepBefore = editor->undoService()->currentStep();
    testsupport::tap(tool->topBarSaveButton());
    testsupport::settle();

    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->undoService()->currentStep(), stepBefore + 1);
    const QImage turned = photo->modifyImage();
    // A quarter turn swaps the sides: 301 x 200 becomes 200 x 301.
    ASSERT_EQ(turned.size(), QSize(200, 301));
    // A left turn takes the top-left corner to the bottom-left.
    EXPECT_EQ(turned.pixel(0, 300), qRgb(250, 250, 0));
    // The stored picture equals the helper's full-size result, not the scaled display.
    EXPECT_EQ(turned, turnedImage(picture, -90, false, false));
}

TEST(TurnedImageTest, KeepsThirtyTwoBitFormatsAndTurnsOthersIntoPremultipliedArgb) {
    QImage rgb32(4, 2, QImage::Format_RGB32);
    rgb32.fill(qRgb(1, 2, 3));
    // RGB32 keeps its format, while RGB888 below comes back as premultiplied ARGB with its colour
    // unchanged, and a null image stays null.
    EXPECT_EQ(turnedImage(rgb32, 90, false, false).format(), QImage::Format_RGB32);
    QImage rgb888(4, 2, QImage::Format_RGB888);
    rgb888.fill(qRgb(1, 2, 3));
    const QImage turned = turnedImage(rgb888, 180, true, false);
    EXPECT_EQ(turned.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(turned.pixel(3, 1), qRgb(1, 2, 3));
    EXPECT_TRUE(turnedImage(QImage(), 90, false, false).isNull());
}

}  // namespace
