/*
 * Drives the painting test tool, opened from the editor, through apply, failed apply, reset and
 * back. For each case it checks the step files, undo history, notifications, navigation and photo
 * record left behind. The EditorTest fixture supplies openEditor, openTool, notices and the editor
 * and navigation pointers, and each test registers the painting tool for its own scope through
 * RegisteredTools. FullDisk lowers the process file-size limit so one apply fails partway, and
 * FlaggedTool builds a bare sub-view controller to check the top bar's layout. TearDown clears the
 * hand-over flag so a case that serves another application cannot leak into later tests.
 */
#include "factory/editor/FactorySubViewController.h"

#include <QFileInfo>

#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

#include "album/store/AlbumDBService.h"
#include "factory/editor/FacImageView.h"
#include "factory/editor/FacUndoService.h"
#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "shell/handover/CallFromUrlUtil.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/LogCapture.h"
#include "support/UiHelpers.h"

using testsupport::centreColour;
using testsupport::closeTo;
using testsupport::PaintingTool;
using testsupport::RegisteredTools;
using testsupport::stepFiles;

namespace {

// Name the painting tool is registered and opened under; the tool's title label is expected to
// show it.
const QString kTool = QStringLiteral("PaintingTestTool");
// A modify date in the past, so a test can tell whether apply rewrote the record's date.
const QString kOldDate = QStringLiteral("2001-01-01 00:00:00 +0000");
// Colour the filed photos are created with; closeTo compares centre pixels against it.
constexpr QRgb kOriginal = qRgb(30, 90, 200);
// Notification names counted through notices(), which tests reset with clearNotices() just before
// the action they measure.
const char kEnableSave[] = "NOTIFICATION_ENABLE_FACHOME_SAVEBTN";
const char kReloadHome[] = "NOTIFICATION_RELOAD_HOME_ALBUMS";

// Returns true for an empty list, so an empty stepFiles result would pass this check.
bool allExist(const QStringList& files) {
    return std::all_of(files.cbegin(), files.cend(),
                       [](const QString& f) { return QFileInfo::exists(f); });
}
// Also true for an empty list, like allExist.
bool noneExist(const QStringList& files) {
    return std::none_of(files.cbegin(), files.cend(),
                        [](const QString& f) { return QFileInfo::exists(f); });
}

// Writes beyond a few bytes fail while it lives, as on a full disk.
class FullDisk {
public:
    // SIGXFSZ is ignored first, so a write past the limit fails with an error instead of the
    // signal's default action ending the process. Only the soft limit drops to 16 bytes; the hard
    // limit is left as it was, so the destructor may raise the soft limit again.
    FullDisk() {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit tiny = m_previous;
        tiny.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    // The limit is restored before the handler, because a large write between the two steps would
    // otherwise raise SIGXFSZ under the previous handler.
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    // Limits read in the constructor, hard limit included, so that restoring them stays within
    // what the process may set.
    rlimit m_previous{};
    // Handler returned by std::signal, put back on destruction.
    void (*m_previousHandler)(int) = nullptr;
};

class FactorySubViewControllerTest : public testsupport::EditorTest {
protected:
    // The first test sets the hand-over flag on its second pass, so it is cleared here even when
    // an assertion stops that test early.
    void TearDown() override {
        CallFromUrlUtil::setCalledFromisCalledFromOtherApp(false);
        EditorTest::TearDown();
    }
};

TEST_F(FactorySubViewControllerTest, ApplyAddsOneStepAndReturnsToTheEditorWithTheNewPreview) {
    const RegisteredTools tools({kTool});
    // The same body runs twice; only the folder holding the step files and the record checks
    // differ between the passes.
    for (const bool handOver : {false, true}) {
        SCOPED_TRACE(handOver ? "serving another application" : "editing an album photo");
        const auto photo = testsupport::filedPhoto(false, kOriginal);
        ASSERT_NE(photo, nullptr);
        const auto record = photo->photo();
        // The date and attribute_01 are preset so the checks below can see whether apply wrote the
        // record; the album pass expects attribute_01 to become "0".
        record->setPModifyDate(kOldDate);
        record->setAttribute_01(QStringLiteral("1"));
        CallFromUrlUtil::setCalledFromisCalledFromOtherApp(handOver);
        openEditor(photo);
        const QString folder = handOver ? handOverUndoFolder() : documents();
        // Opening the editor is expected to have written step 0 already.
        ASSERT_TRUE(allExist(stepFiles(folder, 0)));

        auto* tool = qobject_cast<PaintingTool*>(openTool(kTool));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->titleLable()->text(), kTool);
        // Apply stays disabled until the tool has painted something.
        EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
        tool->paint();
        // Cleared so the notice counts below cover only the apply.
        clearNotices();
        testsupport::tap(tool->topBarSaveButton());
        testsupport::settle();

        // Exactly one new step: the step 1 files exist and none for step 2.
        EXPECT_TRUE(allExist(stepFiles(folder, 1)));
        EXPECT_TRUE(noneExist(stepFiles(folder, 2)));
        EXPECT_EQ(editor->undoService()->currentStep(), 1);
        EXPECT_EQ(notices(kEnableSave), 1);
        EXPECT_EQ(notices(kReloadHome), 1);
        EXPECT_EQ(navigation->topViewController(), editor);
        // After a successful apply the photo no longer reports a pending change.
        EXPECT_FALSE(photo->imageHaveChanged());
        EXPECT_TRUE(closeTo(centreColour(editor->previewImageView()->image()),
                            QColor(PaintingTool::kPaint)));
        EXPECT_TRUE(editor->saveButton()->isEnabled());
        EXPECT_TRUE(editor->undoButton()->isEnabled());
        EXPECT_FALSE(editor->redoButton()->isEnabled());
        // Only an album photo's record learns of the change.
        if (handOver) {
            EXPECT_EQ(record->pModifyDate(), kOldDate);
            EXPECT_EQ(record->attribute_01(), QStringLiteral("1"));
        } else {
            EXPECT_NE(record->pModifyDate(), kOldDate);
            EXPECT_EQ(record->attribute_01(), QStringLiteral("0"));
            // The database copy carries the same date as the in-memory record, so apply persisted
            // it.
            EXPECT_EQ(
                AlbumDBService::sharedAlbumDBService().getPhotoByID(record->pID())->pModifyDate(),
                record->pModifyDate());
        }
        // The editor is popped so the next pass opens a fresh editor on a fresh photo.
        navigation->popViewControllerAnimated(false);
        testsupport::settle();
    }
}

TEST_F(FactorySubViewControllerTest, ApplyThatCannotBeRecordedKeepsThePhotoAndTheToolOpen) {
    const RegisteredTools tools({kTool});
    const auto photo = testsupport::filedPhoto(false, kOriginal);
    ASSERT_NE(photo, nullptr);
    photo->photo()->setPModifyDate(kOldDate);
    openEditor(photo);
    auto* tool = qobject_cast<PaintingTool*>(openTool(kTool));
    ASSERT_NE(tool, nullptr);
    tool->paint();
    clearNotices();

    LogCapture log;
    {
        // The scope ends before the checks, so the file-size limit is lifted before the alert is
        // read and before the retry below.
        const FullDisk full;
        testsupport::tap(tool->topBarSaveButton());
        testsupport::settle();
    }
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), platform::localizedString(QStringLiteral("FacApply_Failed_Title")));
    // A failed apply leaves the tool on top rather than returning to the editor.
    EXPECT_EQ(navigation->topViewController(), tool);
    EXPECT_EQ(editor->undoService()->currentStep(), 0);
    // No step 1 files are left behind by the failed write.
    EXPECT_TRUE(noneExist(stepFiles(documents(), 1)));
    EXPECT_TRUE(closeTo(centreColour(photo->modifyImage()), QColor(kOriginal)));
    EXPECT_TRUE(closeTo(centreColour(photo->previewImage()), QColor(kOriginal)));
    // The change is still pending, which is why the retry below works without painting again.
    EXPECT_TRUE(photo->imageHaveChanged());
    EXPECT_EQ(notices(kEnableSave), 0);
    EXPECT_EQ(notices(kReloadHome), 0);
    EXPECT_EQ(photo->photo()->pModifyDate(), kOldDate);
    // The alert is answered with its first button before the retry.
    EXPECT_TRUE(testsupport::answerAlert(0));

    // With room again the same change applies.
    testsupport::tap(tool->topBarSaveButton());
    testsupport::settle();
    EXPECT_EQ(editor->undoService()->currentStep(), 1);
    EXPECT_EQ(navigation->topViewController(), editor);
}

TEST_F(FactorySubViewControllerTest, BackAndResetDropTheChange) {
    const RegisteredTools tools({kTool});
    const auto photo = testsupport::filedPhoto(false, kOriginal);
    ASSERT_NE(photo, nullptr);
    openEditor(photo);

    auto* tool = qobject_cast<PaintingTool*>(openTool(kTool));
    ASSERT_NE(tool, nullptr);
    tool->paint();
    // The frame is moved off the reset size so that the reframing done by reset shows in the check
    // below.
    tool->currentImageView()->setFrame(QRectF(-40, -40, 600, 500));  // zoomed in
    // The answer is queued before the tap, since the alert appears while the tap is handled.
    testsupport::answerAlertLater(1);                                // "Reset"
    testsupport::tap(tool->topBarResetButton());
    testsupport::settle();
    EXPECT_FALSE(photo->imageHaveChanged());
    EXPECT_FALSE(tool->topBarSaveButton()->isEnabled());
    EXPECT_FALSE(tool->topBarCompareButton()->isEnabled());
    // Back to the working rendition's size, unscaled about (160, 250).
    const QSizeF working = photo->modifyImage().size();
    EXPECT_EQ(tool->currentImageView()->frame(),
              QRectF(QPointF(160 - working.width() / 2, 250 - working.height() / 2), working));

    // Painted again so Back has a pending change to drop.
    tool->paint();
    clearNotices();
    testsupport::tap(tool->topBarBackButton());  // nothing is asked
    testsupport::settle();
    EXPECT_EQ(testsupport::visibleAlert(), nullptr);
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_FALSE(photo->imageHaveChanged());
    // maxStep stays 0: Back added no step to the history.
    EXPECT_EQ(editor->undoService()->maxStep(), 0);
    EXPECT_TRUE(closeTo(centreColour(photo->modifyImage()), QColor(kOriginal)));
    EXPECT_EQ(notices(kEnableSave), 0);
}

// A tool that turns off top-bar buttons before it asks for the bar.
class FlaggedTool : public FactorySubViewController {
public:
    FlaggedTool(bool compare, bool reset, bool save)
        : m_compare(compare), m_reset(reset), m_save(save) {}

protected:
    // The flags are set after the base viewDidLoad and before getTopBarView, so the bar is built
    // with the buttons switched off.
    void viewDidLoad() override {
        FactorySubViewController::viewDidLoad();
        setShowCompareButton(m_compare);
        setShowResetButton(m_reset);
        setShowSaveButton(m_save);
        view()->addSubview(getTopBarView());
    }

private:
    bool m_compare;
    bool m_reset;
    bool m_save;
};

// Expected x positions: back at 0 and hint at 64 always; compare at 128 when shown; reset at 192
// after compare, or at 128 without it; apply always at 256.
TEST_F(FactorySubViewControllerTest, TopBarPlacesTheButtonsItWasAskedFor) {
    const auto photo = testsupport::filedPhoto(false, kOriginal);
    ASSERT_NE(photo, nullptr);
    // Marks a button the tool does not have; xOf maps a null button to it.
    constexpr qreal kAbsent = -1;
    const struct {
        const char* name;
        bool compare, reset, save;
        qreal compareX, resetX, applyX;
    } cases[] = {
        {"all buttons", true, true, true, 128, 192, 256},
        {"no compare", false, true, true, kAbsent, 128, 256},
        {"no reset", true, false, true, 128, kAbsent, 256},
        {"no apply", true, true, false, 128, 192, kAbsent},
        {"back and hint only", false, false, false, kAbsent, kAbsent, kAbsent},
    };
    const auto xOf = [](platform::Button* button) {
        return button ? button->frame().x() : kAbsent;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlaggedTool tool(c.compare, c.reset, c.save);
        tool.setPhoto(photo);
        // Called only to load the view, so viewDidLoad builds the bar before the checks.
        tool.view();
        EXPECT_EQ(xOf(tool.topBarBackButton()), 0);
        EXPECT_EQ(xOf(tool.topBarHintButton()), 64);
        EXPECT_EQ(xOf(tool.topBarCompareButton()), c.compareX);
        EXPECT_EQ(xOf(tool.topBarResetButton()), c.resetX);
        EXPECT_EQ(xOf(tool.topBarSaveButton()), c.applyX);
        // Back and hint, plus one subview for each button that is switched on.
        EXPECT_EQ(tool.toolView()->subviews().size(),
                  2 + int(c.compare) + int(c.reset) + int(c.save));
        for (platform::Button* button :
             {tool.topBarCompareButton(), tool.topBarResetButton(), tool.topBarSaveButton()}) {
            if (button) {
                EXPECT_EQ(button->frame().size(), QSizeF(64, 35));
                EXPECT_EQ(button->frame().y(), 3);
                // Every shown button starts disabled.
                EXPECT_FALSE(button->isEnabled());
            }
        }
        // Enabling save is expected to enable compare and reset as well.
        tool.enableSaveButton();
        for (platform::Button* button :
             {tool.topBarCompareButton(), tool.topBarResetButton(), tool.topBarSaveButton()}) {
            if (button) {
                EXPECT_TRUE(button->isEnabled());
            }
        }
        // The title band sits under the bar.
        EXPECT_EQ(tool.titleView()->frame().y(), tool.toolView()->frame().height());
        EXPECT_EQ(tool.titleView()->frame().height(), 18);
    }
}

}  // namespace
