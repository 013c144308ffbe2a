/*
 * Exercises the main photo editor: leaving with Back for filed and temporary photos, a filing
 * whose write fails, compare, undo and redo, the tool-group menu's layout and keys, groups that
 * open a tool directly, and export and share. Tests open the editor through the EditorTest
 * fixture, and applyPainting adds one painted step and requires the editor back on top. Screens
 * made by name through ClassRegistry are registered only in the test that needs them. TearDown
 * registers factories that return nullptr for the export sheet and share dialog, so later tests
 * find them unavailable again. Action sheet and alert answers are queued before the tap that shows
 * them.
 */
#include "factory/editor/FactoryViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "factory/editor/FacCompareViewController.h"
#include "factory/editor/FacNavigateButton.h"
#include "factory/editor/FacUndoService.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/NavigationBar.h"
#include "share/container/PubExportViewController.h"
#include "shell/base/PictureShareScreen.h"
#include "shell/image/COImage.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "support/AlbumFixtures.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/KeyboardHelpers.h"
#include "support/LogCapture.h"
#include "support/UiHelpers.h"

using platform::ClassRegistry;
using testsupport::centreColour;
using testsupport::closeTo;
using testsupport::PaintingTool;
using testsupport::RegisteredTools;
using testsupport::stepFiles;

namespace {

// Colour of the filed photos; centre pixels are compared against it with closeTo.
constexpr QRgb kOriginal = qRgb(30, 90, 200);
// Notification counted after the editor is left.
const char kReloadPhotos[] = "NOTIFICATION_RELOAD_PHOTOS";
// Class names looked up through ClassRegistry when the editor opens the export sheet or the share
// dialog.
const QString kExportSheet = QStringLiteral("PubExportViewController");
const QString kShareDialog = QStringLiteral("SharedContainerTableViewController");

// True for an empty list, like the all_of it wraps.
bool exists(const QStringList& files) {
    return std::all_of(files.cbegin(), files.cend(),
                       [](const QString& f) { return QFileInfo::exists(f); });
}

// Top-left corner of each menu button, in menu order, compared against expected rows of positions.
QList<QPointF> origins(const QList<FacNavigateButton*>& buttons) {
    QList<QPointF> all;
    for (const FacNavigateButton* button : buttons) {
        all.append(button->frame().topLeft());
    }
    return all;
}

// Controller name each menu button opens, in menu order.
QStringList toolNames(const QList<FacNavigateButton*>& buttons) {
    QStringList all;
    for (const FacNavigateButton* button : buttons) {
        all.append(button->toControllerName());
    }
    return all;
}

// A stand-in for the share dialog, which takes the picture the editor hands it.
class ShareDialogStandIn : public PictureShareScreen {
    Q_OBJECT
public:
    // Keeps the picture so the share test can compare it with the photo's preview.
    void setImage(const QImage& picture) override { image = picture; }
    QImage image;
};

class FactoryViewControllerTest : public testsupport::EditorTest {
protected:
    void TearDown() override {
        // The registry outlives the test: the later screens are unavailable again.
        for (const QString& name : {kExportSheet, kShareDialog}) {
            // Overrides the registrations made in ExportAndShareGetTheEditAndNeverAStandIn.
            ClassRegistry::registerClass(name, []() -> QObject* { return nullptr; });
        }
        EditorTest::TearDown();
    }
    // Taps a group button and lets the resulting animation and events finish.
    void tapGroup(FacMenuGroup group) {
        testsupport::tap(editor->groupButton(group));
        testsupport::settle();
    }
    // Opens the painting tool (registered by the caller) and applies it: one more step, the
    // photo painted PaintingTool::kPaint, the editor on top again.
    void applyPainting() {
        auto* tool = qobject_cast<PaintingTool*>(openTool(QStringLiteral("PaintingTestTool")));
        // An ASSERT here returns only from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_NE(tool, nullptr);
        tool->paint();
        testsupport::tap(tool->topBarSaveButton());
        testsupport::settle();
        ASSERT_EQ(navigation->topViewController(), editor);
    }
};

TEST_F(FactoryViewControllerTest, BackLeavesAnUntouchedPhotoAtOnceAndClearsTheHistory) {
    const auto photo = testsupport::filedPhoto(false, kOriginal);
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_FALSE(editor->undoButton()->isEnabled());
    EXPECT_FALSE(editor->redoButton()->isEnabled());
    EXPECT_TRUE(editor->exportButton()->isEnabled());
    // Both pointers name the same FacUndoService, so history changes made by the editor show
    // through the shared cache.
    EXPECT_EQ(PubDataObjectCache::sharedPubDataObjectCache().factoryDO()->pubUndoService(),
              editor->undoService());
    const QStringList step0 = stepFiles(documents(), 0);
    ASSERT_TRUE(exists(step0));
    // Held so the history can be inspected after the editor has gone.
    const std::shared_ptr<FacUndoService> history = editor->undoService();

    testsupport::tap(editor->backButton());
    testsupport::settle();
    // An untouched filed photo is left without an action sheet.
    EXPECT_EQ(testsupport::visibleActionSheet(), nullptr);
    EXPECT_NE(navigation->topViewController(), editor);
    // Step -1 means the history was cleared, not merely rewound to step 0.
    EXPECT_EQ(history->currentStep(), -1);
    // Only the first step-0 file is checked for deletion.
    EXPECT_FALSE(QFileInfo::exists(step0.first()));
    // Leaving releases both in-memory renditions.
    EXPECT_TRUE(photo->modifyImage().isNull());
    EXPECT_TRUE(photo->previewImage().isNull());
    EXPECT_EQ(notices(kReloadPhotos), 1);
}

TEST_F(FactoryViewControllerTest, BackAsksAboutATemporaryPhoto) {
    const struct {
        const char* name;
        int answer;
        bool stays;
    } cases[] = {
        {"cancel", 2, true},
        {"save first", 0, true},  // the export sheet opens; the editor stays
        {"leave without saving", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto photo = testsupport::filedPhoto(true, kOriginal);
        ASSERT_NE(photo, nullptr);
        // A QPointer becomes null if the editor is destroyed after leaving, so each check below
        // tests it before use.
        const QPointer<FactoryViewController> shown = openEditor(photo);
        // For a temporary photo, save is enabled at once.
        EXPECT_TRUE(shown->saveButton()->isEnabled());
        clearNotices();
        LogCapture log;
        testsupport::answerActionSheetLater(c.answer);
        testsupport::tap(shown->backButton());
        testsupport::settle();
        EXPECT_EQ(shown && navigation->topViewController() == shown, c.stays);
        EXPECT_EQ(notices(kReloadPhotos), c.stays ? 0 : 1);
        EXPECT_EQ(exists(stepFiles(documents(), 0)), c.stays);
        // isLeaving is expected only after "save first"; the export sheet is unregistered here, so
        // that answer only logs its absence.
        EXPECT_EQ(shown && shown->isLeaving(), c.answer == 0);
        EXPECT_EQ(log.contains(QStringLiteral("Not available yet: PubExportViewController")),
                  c.answer == 0);
        // Returns to the root so the next case opens a new editor.
        navigation->popToRootViewControllerAnimated(false);
        testsupport::settle();
    }
}

// Filing into an album whose photo files cannot be written: the photo stays out of the album and
// the edit stays unsaved, so Back goes on asking.
TEST_F(FactoryViewControllerTest, AFilingWhoseWriteFailsKeepsTheEditUnsaved) {
    const struct {
        const char* name;
        int answer;
        bool stays;
    } cases[] = {
        {"cancel", 2, true},
        {"save first", 0, true},
        {"leave without saving", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto photo = testsupport::filedPhoto(true, kOriginal);
        ASSERT_NE(photo, nullptr);
        const QPointer<FactoryViewController> shown = openEditor(photo);
        const auto album = testsupport::createAlbum(QStringLiteral("Harbour"));
        // Nothing can be written where the photo's folder was.
        const QString folder = photo->photo()->getPhotoFolder();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        // Passed a null controller; the filing is expected to fail on the blocked folder.
        shown->albumSelectedWithController(album, nullptr);
        testsupport::settle();

        // Reads the stored row directly, so the test sees what was persisted rather than the
        // in-memory record.
        const std::optional<SqlRows> stored =
            AlbumDBService::sharedAlbumDBService().executeQueryArguments(
                QStringLiteral("select isTemp, cid from pelmora_photo where pID = ?"),
                {photo->photo()->pID()});
        ASSERT_TRUE(stored && stored->size() == 1);
        EXPECT_EQ(stored->first().value(QStringLiteral("isTemp")).toInt(), 1);
        // isTemp 1 and cid 0: the photo was not moved into the album.
        EXPECT_EQ(stored->first().value(QStringLiteral("cid")).toInt(), 0);
        EXPECT_TRUE(shown->saveButton()->isEnabled());
        ASSERT_EQ(navigation->topViewController(), shown);

        testsupport::answerActionSheetLater(c.answer);
        testsupport::tap(shown->backButton());
        testsupport::settle();
        EXPECT_EQ(shown && navigation->topViewController() == shown, c.stays);
        EXPECT_EQ(shown && shown->isLeaving(), c.answer == 0);
        // Removes the blocking file so the folder path is free for the next case.
        ASSERT_TRUE(QFile::remove(folder));
        navigation->popToRootViewControllerAnimated(false);
        testsupport::settle();
    }
}

// Compare sets the editor's picture against the photo as it was opened, however many steps lie
// between.
TEST_F(FactoryViewControllerTest, CompareShowsTheFirstStepAsTheOrigin) {
    const RegisteredTools tools({QStringLiteral("PaintingTestTool")});
    const auto photo = testsupport::filedPhoto(false, kOriginal);
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    // Two applies, so step 0 and the current step are two steps apart.
    for (int apply = 0; apply < 2; ++apply) {
        ASSERT_NO_FATAL_FAILURE(applyPainting());
    }
    ASSERT_EQ(editor->undoService()->currentStep(), 2);

    testsupport::tap(editor->compareButton());
    testsupport::settle();
    auto* compare = qobject_cast<FacCompareViewController*>(editor->presentedViewController());
    ASSERT_NE(compare, nullptr);
    // The origin still shows step 0's colour, though two painted steps lie after it.
    EXPECT_TRUE(closeTo(centreColour(compare->originImage()), QColor(kOriginal)));
    EXPECT_TRUE(closeTo(centreColour(compare->originImageView()->image()), QColor(kOriginal)));
    EXPECT_TRUE(closeTo(centreColour(compare->currentImage()), QColor(PaintingTool::kPaint)));
    // Dismisses the compare screen before the fixture tears down.
    compare->done();
    testsupport::settle();
}

TEST_F(FactoryViewControllerTest, UndoAndRedoFollowTheHistory) {
    const RegisteredTools tools({QStringLiteral("PaintingTestTool")});
    const auto photo = testsupport::filedPhoto(false, kOriginal);
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    ASSERT_NO_FATAL_FAILURE(applyPainting());
    EXPECT_TRUE(editor->undoButton()->isEnabled());
    EXPECT_FALSE(editor->redoButton()->isEnabled());

    testsupport::tap(editor->undoButton());
    testsupport::settle();
    EXPECT_FALSE(editor->undoButton()->isEnabled());
    EXPECT_TRUE(editor->redoButton()->isEnabled());
    EXPECT_TRUE(closeTo(centreColour(editor->previewImageView()->image()), QColor(kOriginal)));
    // Save stays enabled after undoing back to step 0.
    EXPECT_TRUE(editor->saveButton()->isEnabled());

    testsupport::tap(editor->redoButton());
    testsupport::settle();
    EXPECT_TRUE(editor->undoButton()->isEnabled());
    EXPECT_FALSE(editor->redoButton()->isEnabled());
    EXPECT_TRUE(
        closeTo(centreColour(editor->previewImageView()->image()), QColor(PaintingTool::kPaint)));
    // The export sheet mails the current step's working rendition.
    EXPECT_EQ(editor->photoPathForExport(), stepFiles(documents(), 1).first());
}

TEST_F(FactoryViewControllerTest, GroupButtonsOpenAndSwitchTheToolMenu) {
    const auto photo = testsupport::filedPhoto(false, kOriginal);
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    EXPECT_EQ(editor->currentButton(), nullptr);
    // Closed, the first row sits at y 276; opening a group moves it to 201 and puts the second row
    // at 369, which is 276 + 93.
    EXPECT_EQ(editor->firstRowView()->frame(), QRectF(0, 276, 320, 93));
    EXPECT_EQ(editor->coverView()->alpha(), 0);

    tapGroup(FacMenuGroup::QuickEdit);
    EXPECT_EQ(editor->currentButton(), editor->groupButton(FacMenuGroup::QuickEdit));
    EXPECT_EQ(editor->firstRowView()->frame(), QRectF(0, 201, 320, 93));
    EXPECT_EQ(editor->secondRowView()->frame(), QRectF(0, 369, 320, 87));
    EXPECT_EQ(editor->coverView()->alpha(), 1);
    EXPECT_EQ(toolNames(editor->menuButtons()),
              (QStringList{"FacRotateViewController", "FacCutViewController",
                           "FacSizeViewController", "FacDoodleViewController"}));
    // Four quick-edit buttons, 76 apart from x 17: 17, 93, 169, 245.
    EXPECT_EQ(origins(editor->menuButtons()),
              (QList<QPointF>{{17, 30}, {93, 30}, {169, 30}, {245, 30}}));
    const QRectF quick = editor->groupButton(FacMenuGroup::QuickEdit)->frame();
    EXPECT_EQ(editor->arrowImageView()->superview(), editor->firstRowView());
    // The arrow, 35 wide, is centred under the open group button and overlaps that button's bottom
    // by 4.
    EXPECT_EQ(editor->arrowImageView()->frame(),
              QRectF(quick.x() + (quick.width() - 35) / 2, quick.bottom() - 4, 35, 29));
    EXPECT_EQ(editor->arrowImageView()->alpha(), 1);
    FacNavigateButton* rotate = editor->menuButtons().first();
    EXPECT_EQ(rotate->buttonLabel()->text(),
              platform::localizedString(QStringLiteral("facRotateTitle")));
    EXPECT_EQ(rotate->buttonLabel()->frame(), QRectF(0, 30, 59, 21));

    // Colour while quick edit is open: the rows close, then open on the five colour tools.
    tapGroup(FacMenuGroup::Color);
    EXPECT_EQ(editor->currentButton(), editor->groupButton(FacMenuGroup::Color));
    EXPECT_EQ(editor->firstRowView()->frame(), QRectF(0, 201, 320, 93));
    EXPECT_EQ(toolNames(editor->menuButtons()),
              (QStringList{"FacBrightnessViewController", "FacColorTemplateViewController",
                           "FacSplashViewController", "FacMassaicViewController",
                           "FacDistortViewController"}));
    // Five colour buttons, 63 apart from x 4.
    EXPECT_EQ(origins(editor->menuButtons()),
              (QList<QPointF>{{4, 30}, {67, 30}, {130, 30}, {193, 30}, {256, 30}}));

    // Hair switches at once and lifts the second row; its two tools sit below it.
    tapGroup(FacMenuGroup::Hair);
    // Hair lifts the second row to 294, which is 201 + 93, directly under the first row.
    EXPECT_EQ(editor->secondRowView()->frame(), QRectF(0, 294, 320, 87));
    EXPECT_EQ(editor->arrowImageView()->superview(), editor->secondRowView());
    EXPECT_EQ(toolNames(editor->menuButtons()),
              (QStringList{"FacWigViewController", "FacHairDyeViewController"}));
    EXPECT_EQ(origins(editor->menuButtons()), (QList<QPointF>{{67, 117}, {193, 117}}));

    // From hair, the first row's groups also switch at once.
    tapGroup(FacMenuGroup::Eyes);
    EXPECT_EQ(editor->secondRowView()->frame(), QRectF(0, 369, 320, 87));
    // Switching from hair to eyes puts the second row back at 369 and lists five eye tools.
    EXPECT_EQ(editor->menuButtons().size(), 5);
    const QList<FacNavigateButton*> before = editor->menuButtons();
    tapGroup(FacMenuGroup::Eyes);  // the open group again: nothing happens
    EXPECT_EQ(editor->menuButtons(), before);

    // A tool not built yet leaves the editor as it was.
    const RegisteredTools absent({QStringLiteral("FacZoomEyeViewController")},
                                 testsupport::ToolPresence::Absent);
    LogCapture log;
    testsupport::tap(editor->menuButtons().first());
    testsupport::settle();
    EXPECT_TRUE(log.contains(QStringLiteral("Not available yet: FacZoomEyeViewController")));
    EXPECT_EQ(navigation->topViewController(), editor);
    // A failed open leaves the eyes menu open.
    EXPECT_EQ(editor->currentButton(), editor->groupButton(FacMenuGroup::Eyes));
}

// The open tool menu and its shade cover the photo and take answers: they hold the keys, a letter
// leaves the menu open, and Escape closes it, also while the rows part for another group; closed,
// the shade no longer holds the keys.
TEST_F(FactoryViewControllerTest, EscapeClosesTheOpenToolMenu) {
    const auto photo = testsupport::filedPhoto(false, kOriginal);
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    const QRectF closedRow = editor->firstRowView()->frame();
    for (const bool whileSwitching : {false, true}) {
        SCOPED_TRACE(whileSwitching ? "while switching groups" : "with one group open");
        tapGroup(FacMenuGroup::QuickEdit);
        if (whileSwitching) {
            // No settle after this tap, so the keys below arrive while the rows are still parting.
            testsupport::tap(editor->groupButton(FacMenuGroup::Color));
        }
        ASSERT_NE(editor->currentButton(), nullptr);
        // The cover view is expected to be the front layer and held, so it receives the keys.
        platform::View* front = platform::KeyRouter::frontLayer(*window());
        EXPECT_EQ(front, editor->coverView());
        EXPECT_TRUE(platform::CoveringView::isHeld(front));
        testsupport::typeText(window(), QStringLiteral("Q"));
        testsupport::settle();
        EXPECT_NE(editor->currentButton(), nullptr) << "a letter closed the menu";

        // Escape is sent together with its text, as a keyboard would send it.
        testsupport::pressKey(window(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        testsupport::settle();
        EXPECT_EQ(editor->currentButton(), nullptr);
        EXPECT_EQ(editor->firstRowView()->frame(), closedRow);
        EXPECT_EQ(editor->coverView()->alpha(), 0);
        // Once the menu is closed, the cover view no longer receives keys first.
        EXPECT_NE(platform::KeyRouter::frontLayer(*window()), editor->coverView());
        EXPECT_EQ(navigation->topViewController(), editor);
    }
}

TEST_F(FactoryViewControllerTest, WordFrameAndSceneOpenTheirToolsDirectly) {
    const auto photo = testsupport::filedPhoto(false, kOriginal);
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    const struct {
        FacMenuGroup group;
        const char* tool;
    } cases[] = {
        {FacMenuGroup::Word, "FacWordViewController"},
        {FacMenuGroup::Frame, "FacFrameViewController"},
        {FacMenuGroup::Scene, "FacSceneViewController"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.tool);
        SCOPED_TRACE(c.tool);
        // Quick edit is opened first so each case checks that the direct group closes it.
        tapGroup(FacMenuGroup::QuickEdit);
        ASSERT_EQ(editor->menuButtons().size(), 4);
        {
            // Not built yet: logged, and the open menu stays as it was.
            const RegisteredTools absent({name}, testsupport::ToolPresence::Absent);
            LogCapture log;
            tapGroup(c.group);
            EXPECT_TRUE(log.contains(QStringLiteral("Not available yet: ") + name));
            EXPECT_EQ(editor->currentButton(), editor->groupButton(FacMenuGroup::QuickEdit));
            EXPECT_EQ(editor->firstRowView()->frame(), QRectF(0, 201, 320, 93));
            EXPECT_EQ(navigation->topViewController(), editor);
        }
        // Registered for the rest of this pass, replacing the absent registration that ended with
        // the block above.
        const RegisteredTools tools({name});
        tapGroup(c.group);
        ASSERT_NE(navigation->topViewController(), editor);
        // The pushed tool is expected to carry its registered name as its title.
        EXPECT_EQ(navigation->topViewController()->title(), name);
        EXPECT_EQ(editor->currentButton(), nullptr);
        // Opening the tool puts the first row back at its closed position.
        EXPECT_EQ(editor->firstRowView()->frame(), QRectF(0, 276, 320, 93));
        navigation->popViewControllerAnimated(false);
        testsupport::settle();
    }
}

TEST_F(FactoryViewControllerTest, ExportAndShareGetTheEditAndNeverAStandIn) {
    const auto photo = testsupport::filedPhoto(false, kOriginal);
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    {
        LogCapture log;
        // With the export sheet unregistered, tapping export only logs that it is unavailable.
        testsupport::tap(editor->exportButton());
        // A share dialog that cannot be made is told to the user, and nothing shows.
        testsupport::tap(editor->shareButton());
        testsupport::settle();
        ASSERT_NE(testsupport::visibleAlert(), nullptr);
        EXPECT_EQ(testsupport::visibleAlert()->message(),
                  QStringLiteral("The share dialog could not be opened."));
        ASSERT_TRUE(testsupport::answerAlert(0));
        // The share path is entered a second time through the delegate call, which is why two log
        // lines are expected below.
        editor->didClickButtonAtIndex(PubExportViewControllerDelegate::kSnsButtonIndex);
        testsupport::settle();
        ASSERT_NE(testsupport::visibleAlert(), nullptr);
        ASSERT_TRUE(testsupport::answerAlert(0));
        testsupport::settle();
        EXPECT_TRUE(log.contains(QStringLiteral("Not available yet: PubExportViewController")));
        EXPECT_EQ(log.lines().filter(QStringLiteral("Not available yet: ") + kShareDialog).size(),
                  2);
        EXPECT_EQ(editor->presentedViewController(), nullptr);
    }

    // From here the real export sheet is made.
    ClassRegistry::registerClass<PubExportViewController>(kExportSheet);
    // Save is disabled for an untouched filed photo, so the tap presents nothing.
    testsupport::tap(editor->saveButton());  // disabled: nothing opens
    EXPECT_EQ(PubPresentModalMng::sharedPubPresentModalMng().curController(), nullptr);
    testsupport::tap(editor->exportButton());
    auto* sheet = qobject_cast<PubExportViewController*>(
        PubPresentModalMng::sharedPubPresentModalMng().curController());
    ASSERT_NE(sheet, nullptr);
    // The editor is both datasource and delegate of the sheet it opens.
    ASSERT_EQ(sheet->datasource(), static_cast<PubExportViewControllerDatasource*>(editor));
    EXPECT_EQ(sheet->delegate(), static_cast<PubExportViewControllerDelegate*>(editor));
    EXPECT_TRUE(sheet->datasource()->isExportToDocumnet());
    // The exported image has the working rendition's size.
    EXPECT_EQ(sheet->datasource()->imageForExport().size(), photo->modifyImage().size());

    ClassRegistry::registerClass<ShareDialogStandIn>(kShareDialog);
    sheet->delegate()->didClickButtonAtIndex(PubExportViewControllerDelegate::kSnsButtonIndex);
    testsupport::settle();
    auto* shown = qobject_cast<platform::NavigationController*>(editor->presentedViewController());
    ASSERT_NE(shown, nullptr);
    // The share dialog is shown inside a navigation controller with a black bar.
    EXPECT_EQ(shown->navigationBar()->barStyle(), platform::BarStyle::Black);
    auto* dialog = qobject_cast<ShareDialogStandIn*>(shown->topViewController());
    ASSERT_NE(dialog, nullptr);
    // The share dialog receives the preview image.
    EXPECT_EQ(dialog->image, photo->previewImage());
    editor->dismissModalViewControllerAnimated(false);
    testsupport::settle();

    // The edit can no longer be read: the sheet gets nothing, and the user is told.
    photo->removeModifyImage();
    ASSERT_TRUE(QFile::remove(photo->getModifyImageFilePath()));
    LogCapture log;
    // With nothing to read, imageForExport returns a null image and shows an alert.
    EXPECT_TRUE(sheet->datasource()->imageForExport().isNull());
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), platform::localizedString(QStringLiteral("FacExport_NoPhoto_Title")));
    EXPECT_TRUE(testsupport::answerAlert(0));
}

}  // namespace

#include "FactoryViewControllerTest.moc"
