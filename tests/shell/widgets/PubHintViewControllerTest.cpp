/*
 * Checks the hint board that falls in over a screen and is raised out again. The board takes its
 * text from the package's strings under the class name of the delegate screen, and its picture
 * from a JPEG of the same name under Hint/. Text and scroll layout, quiet showing without a
 * picture, lazy view loading, refusals to show, the bounce animation, dismissal and the never-show
 * setting written to the database are each covered. Tests decide whether the board is made before
 * or after a HintPackage is installed, because board() builds it lazily.
 */
#include "shell/widgets/PubHintViewController.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "shell/storage/PubDBService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubSettingDO.h"
#include "support/LogCapture.h"
#include "support/MissingPictures.h"
#include "support/PlatformTest.h"
#include "support/TemporaryPackage.h"
#include "support/UiHelpers.h"

using platform::Animation;
using platform::View;
using platform::ViewController;

// A stand-in for a tool screen whose hint text the package has, without a picture: the hint
// board takes both from the class name of the screen it shows over.
namespace standin {
// Only its class name matters: the test package gives this name a short hint text and no picture.
class FacRotateViewController : public ViewController {
    Q_OBJECT
};
}  // namespace standin

namespace {

// Screens whose class names pick the hints of a test package, and one without a hint.
class HintTestPictureScreen : public ViewController {
    Q_OBJECT
};
// No text is written for this name in HintPackage, so it stands for a screen with no hint.
class HintTestUnhintedScreen : public ViewController {
    Q_OBJECT
};

const QString kShortText = QStringLiteral("Drag the corners to choose the part to keep.");
const QString kLongText = QStringLiteral(
    "Pinch with two fingers to zoom, then drag the picture to place it. Every change can be "
    "undone from the tool bar, and the result is saved as a new photo so the original stays as "
    "it was. Tap OK when you are ready to begin and the board goes away again.");

// Measures the text as 14-point Arial wrapped into a 200-point column of practically unlimited
// height; the label's expected height is this plus 40.
qreal measuredTextHeight(const QString& text) {
    return platform::Font::sizeWithFontConstrainedToSizeLineBreakMode(
               text, platform::Font::fontWithNameSize(QStringLiteral("Arial"), 14),
               QSizeF(200, 1e6), platform::LineBreakMode::WordWrap)
        .height();
}

// Instant animations still end on later passes of the event loop, one bounce step a pass.
void settleAnimations() {
    // Four passes give every step of the fall and the bounce a pass of its own before the checks
    // run.
    for (int i = 0; i < 4; ++i) {
        testsupport::settle();
    }
}

class PubHintViewControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_screen = new standin::FacRotateViewController;
        window()->setRootViewController(m_screen);
    }
    void TearDown() override {
        // Instant animations are turned back on, because TheBoardFallsInBouncesAndRests turns them
        // off.
        Animation::setInstant(true);
        // The board goes first, before the screen that is its delegate and whose view may hold its
        // view.
        m_board.reset();
        delete m_screen;
        UiTest::TearDown();
    }

    // Made on first call, so a test can build the board with the real package's art and only then
    // install a HintPackage.
    PubHintViewController* board() {
        if (!m_board) {
            m_board = std::make_unique<PubHintViewController>();
        }
        return m_board.get();
    }
    ViewController* screen() const { return m_screen; }
    void showOver(ViewController* asking) {
        board()->setDelegate(asking);
        board()->showHintWithNeverShowButton(false);
    }
    // True only when the board's view is a child of the screen's view and also its last, topmost
    // subview.
    bool isOver(ViewController* asking) {
        View* host = asking->view();
        return board()->view()->superview() == host &&
               host->subviews().constLast() == board()->view();
    }

private:
    ViewController* m_screen = nullptr;
    std::unique_ptr<PubHintViewController> m_board;
};

// Points the package at a folder with hint texts and one hint picture while alive.
class HintPackage {
public:
    // Writes a 400x280 JPEG into memory and saves it under the name of HintTestPictureScreen, so
    // only that screen gets a picture. The strings file gives FacRotateViewController the short
    // text and HintTestPictureScreen the long one; no other screen has a text.
    HintPackage() {
        QImage picture(400, 280, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
        m_folder.writeFile(QStringLiteral("Hint/HintTestPictureScreen.jpg"), jpeg);
        m_folder.writeFile(
            QStringLiteral("strings/en.json"),
            QStringLiteral(R"({"FacRotateViewController": "%1", "HintTestPictureScreen": "%2"})")
                .arg(kShortText, kLongText)
                .toUtf8());
    }

private:
    testsupport::TemporaryPackage m_folder;
};

TEST_F(PubHintViewControllerTest, TheHintButtonLaysOutTextWithOrWithoutAPicture) {
    board();  // made with the real package's art
    HintPackage package;
    HintTestPictureScreen pictureScreen;
    struct Case {
        ViewController* asking;
        bool hasPicture;
        qreal textY;
        QString text;
    };
    // Without a picture the text starts at y 10; with one it starts at 160, below the picture.
    const Case cases[] = {
        {screen(), false, 10, kShortText},
        {&pictureScreen, true, 160, kLongText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        showOver(c.asking);
        settleAnimations();
        ASSERT_TRUE(isOver(c.asking));
        EXPECT_EQ(board()->view()->frame(), c.asking->view()->bounds());
        EXPECT_EQ(board()->view()->alpha(), 1.0);
        EXPECT_EQ(board()->boardView()->frame().top(), 45);

        EXPECT_TRUE(board()->neverShowButton()->isHidden());
        const QRectF ok = board()->okButton()->frame();
        // The OK button is centred on x 150.
        EXPECT_EQ(ok.left(), 150 - ok.width() / 2);

        EXPECT_EQ(board()->hintImage().isNull(), !c.hasPicture);
        EXPECT_EQ(board()->hintImageView()->isHidden(), !c.hasPicture);
        EXPECT_EQ(board()->hintImageView()->image().isNull(), !c.hasPicture);

        platform::Label* label = board()->displayTextLabel();
        EXPECT_EQ(label->tag(), 101);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->numberOfLines(), 0);
        const qreal textHeight = measuredTextHeight(c.text);
        // The label keeps x 20 and width 200 and adds 40 to the measured height: with textY 10, a
        // 51-point text gives the frame (20, 10, 200, 91).
        EXPECT_EQ(label->frame(), QRectF(20, c.textY, 200, textHeight + 40));

        platform::ScrollView* scroll = board()->hintScrollView();
        EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
        // The content is 240 wide and reaches down to the label's bottom edge, so its height is
        // textY plus the label's height.
        EXPECT_EQ(scroll->contentSize(), QSizeF(240, c.textY + textHeight + 40));
    }
    // The long text below the picture is taller than the board shows: it scrolls.
    EXPECT_GT(board()->hintScrollView()->contentSize().height(),
              board()->hintScrollView()->bounds().height());
    // The last case showed the board over pictureScreen, so showing it over a second screen moves
    // it there.
    EXPECT_EQ(board()->view()->superview(), pictureScreen.view()) << "moved to the new screen";
}

// The hint picture is optional: most tools have text only. Showing the board for such a tool says
// nothing, neither in the log nor as a package picture missed; a screen with a picture shows it.
TEST_F(PubHintViewControllerTest, AToolWithoutAHintPictureIsNoFault) {
    HintTestPictureScreen pictureScreen;
    // Each show gets its own LogCapture, and the missed-picture list is emptied by
    // takeMissedPictures, so every case is checked from a clean start.
    auto showQuietly = [this](ViewController* asking, bool hasPicture) {
        LogCapture capture;
        showOver(asking);
        settleAnimations();
        ASSERT_TRUE(isOver(asking));
        EXPECT_EQ(capture.lines(), QStringList());
        EXPECT_EQ(testsupport::takeMissedPictures(), QStringList());
        EXPECT_EQ(board()->hintImageView()->isHidden(), !hasPicture);
    };
    board();  // made with the real package's art
    {
        SCOPED_TRACE("the real package, no picture");
        showQuietly(screen(), false);
    }
    HintPackage package;
    // With the package installed, screen() has a text but no picture, while pictureScreen has
    // both.
    for (const bool hasPicture : {false, true}) {
        SCOPED_TRACE(hasPicture ? "a package with its picture" : "a package without its picture");
        showQuietly(hasPicture ? static_cast<ViewController*>(&pictureScreen) : screen(),
                    hasPicture);
    }
}

TEST_F(PubHintViewControllerTest, TheBoardIsMadeWhenFirstNeeded) {
    // Reading okButton() is what loads the view; dismissHint() on a board never shown does not
    // load it.
    EXPECT_FALSE(board()->isViewLoaded()) << "made at start-up, it waits for its first use";
    board()->dismissHint();
    EXPECT_FALSE(board()->isViewLoaded()) << "nothing to raise out";
    ASSERT_NE(board()->okButton(), nullptr);
    EXPECT_TRUE(board()->isViewLoaded());
    EXPECT_EQ(board()->okButton()->titleForState(platform::ControlState::Normal),
              platform::localizedString(QStringLiteral("OK_BUTTON")));
    EXPECT_EQ(board()->displayTextLabel(),
              board()->view()->viewWithTag(PubHintViewController::kDisplayTextLabelTag));
}

TEST_F(PubHintViewControllerTest, NothingShowsOnItsOwnOrWithoutAScreen) {
    board()->setDelegate(screen());
    // Even with a delegate screen set, this call with true leaves the board's view without a
    // superview.
    board()->showHintWithNeverShowButton(true);
    settleAnimations();
    EXPECT_EQ(board()->view()->superview(), nullptr);

    LogCapture capture;
    // With no delegate the show is refused and the log says "no screen".
    board()->setDelegate(nullptr);
    board()->showHintWithNeverShowButton(false);
    EXPECT_EQ(board()->view()->superview(), nullptr);
    EXPECT_TRUE(capture.contains(QStringLiteral("no screen")));
}

// A screen whose class has no hint text opens no board: its class name is not a hint. A board
// shown over another screen stays there.
TEST_F(PubHintViewControllerTest, AScreenWithoutAHintTextOpensNoBoard) {
    HintTestUnhintedScreen unhinted;
    // First with the board away, then with it already over screen(), to check that a refused show
    // neither moves it nor replaces its text.
    for (const bool shownElsewhere : {false, true}) {
        SCOPED_TRACE(shownElsewhere ? "the board shows over another screen" : "the board is away");
        if (shownElsewhere) {
            showOver(screen());
            settleAnimations();
        }
        LogCapture capture;
        showOver(&unhinted);
        settleAnimations();
        EXPECT_NE(board()->view()->superview(), unhinted.view());
        EXPECT_NE(board()->displayTextLabel()->text(), QStringLiteral("HintTestUnhintedScreen"));
        EXPECT_TRUE(capture.contains(QStringLiteral("no hint text for HintTestUnhintedScreen")));
        EXPECT_EQ(isOver(screen()), shownElsewhere);
    }
}

// A hint text of nothing but blanks is no hint either: the board would fall in empty.
TEST_F(PubHintViewControllerTest, AScreenWhoseHintTextIsBlankOpensNoBoard) {
    board();  // made with the real package's art
    HintTestUnhintedScreen unhinted;
    // The doubled backslashes put JSON escapes into the file, so the third text read back is
    // spaces around a newline and a tab.
    for (const char* blank : {"", " ", "  \\n\\t  "}) {
        SCOPED_TRACE(blank);
        // A fresh package per blank; it is dropped at the end of each pass.
        testsupport::TemporaryPackage package;
        ASSERT_TRUE(package.writeFile(
            QStringLiteral("strings/en.json"),
            QByteArray(R"({"HintTestUnhintedScreen": ")") + blank + QByteArray(R"("})")));
        LogCapture capture;
        showOver(&unhinted);
        settleAnimations();
        EXPECT_NE(board()->view()->superview(), unhinted.view()) << "an empty board fell in";
        EXPECT_TRUE(capture.contains(QStringLiteral("no hint text for HintTestUnhintedScreen")));
    }
}

TEST_F(PubHintViewControllerTest, TheBoardFallsInBouncesAndRests) {
    // Animations stay pending here, so finishAll() can step them one stage at a time.
    Animation::setInstant(false);
    showOver(screen());
    View* boardView = board()->boardView();
    EXPECT_EQ(board()->view()->presentationAlpha(), 0.0);
    // The board starts with its centre half its height above the top, so its bottom edge sits at y
    // 0.
    EXPECT_EQ(boardView->presentationCenter().y(), -boardView->frame().height() / 2);

    // Where each step of the fall and of the bounce takes the board.
    QList<qreal> targets{boardView->frame().top()};
    // At most ten steps; after each finishAll() the top is recorded only while more animation is
    // still running.
    for (int step = 0; step < 10 && Animation::runningCount() > 0; ++step) {
        Animation::finishAll();
        if (Animation::runningCount() > 0) {
            targets.append(boardView->frame().top());
        }
    }
    // A fall to 45, a bounce up 10 points to 35, back to 45, a second bounce of 2.5 points (a
    // quarter of the first) to 42.5, and rest at 45.
    EXPECT_EQ(targets, (QList<qreal>{45, 35, 45, 42.5, 45}));
    EXPECT_EQ(Animation::runningCount(), 0);
    EXPECT_EQ(boardView->frame().top(), 45);
    EXPECT_EQ(boardView->presentationCenter().y(), boardView->frame().center().y());
    EXPECT_EQ(board()->offsetHeight(), 0.625);
    EXPECT_EQ(board()->view()->presentationAlpha(), 1.0);
}

TEST_F(PubHintViewControllerTest, OkRaisesTheBoardOutUnlessItIsShownAgainMeanwhile) {
    showOver(screen());
    settleAnimations();
    testsupport::tap(board()->okButton());
    settleAnimations();
    EXPECT_EQ(board()->view()->superview(), nullptr);
    // Raised out, the board sits just above the top edge: its top is minus its own height.
    EXPECT_EQ(board()->boardView()->frame().top(), -board()->boardView()->frame().height());

    showOver(screen());
    // Dismissed and shown again before any animation runs: the second show wins and the board
    // rests at 45.
    board()->dismissHint();
    showOver(screen());
    settleAnimations();
    EXPECT_TRUE(isOver(screen()));
    EXPECT_EQ(board()->boardView()->frame().top(), 45);
}

TEST_F(PubHintViewControllerTest, NeverShowWritesTheSettingsRowAndDismisses) {
    // The cache's setting is kept and restored at the end, so later tests see it unchanged.
    PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
    const std::shared_ptr<PubSettingDO> kept = cache.settingDO();
    auto setting = std::make_shared<PubSettingDO>();
    setting->setShowHint(true);
    setting->setHasAdvertisement(true);
    cache.setSettingDO(setting);
    // The database row starts with showHint and hasAdvertisement both true.
    ASSERT_TRUE(PubDBService().updateSettinginfo(*setting));

    showOver(screen());
    settleAnimations();
    EXPECT_EQ(board()->displayTextLabel()->text(),
              platform::localizedString(QStringLiteral("FacRotateViewController")));
    EXPECT_EQ(board()->neverShowButton()->currentTitle(), QStringLiteral("Never Show Again"));
    board()->neverShowButton()->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    settleAnimations();

    // The never-show button clears showHint both in memory and in the one stored row;
    // hasAdvertisement is left as it was.
    EXPECT_FALSE(setting->showHint());
    const QList<std::shared_ptr<PubSettingDO>> rows = PubDBService().getSettingInfo();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0]->showHint());
    EXPECT_TRUE(rows[0]->hasAdvertisement());
    EXPECT_EQ(board()->view()->superview(), nullptr);
    cache.setSettingDO(kept);
}

}  // namespace

#include "PubHintViewControllerTest.moc"
