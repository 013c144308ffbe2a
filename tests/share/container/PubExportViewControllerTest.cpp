/*
 * Drives PubExportViewController, the export sheet presented through PubPresentModalMng, both from
 * the photo editor and from a browser-like data source. The fixture points the photo library at a
 * temporary directory through an environment variable. It registers the share screens and the
 * album picker by class name, and records each of three reload notifications in arrival order. The
 * tests follow the sheet's buttons: filing into an album through AlbumSelectController, writing to
 * Saved Photos through a loading overlay that waits for OK, and mailing through the composer into
 * the outbox. They also check failures, hidden buttons and their layout, delegate callbacks, keys,
 * and where the saved box lies relative to the sheet's board.
 */
#include "share/container/PubExportViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <gtest/gtest.h>

#include "album/edit/AlbumSelectController.h"
#include "album/store/AlbumDBService.h"
#include "album/store/AlbumService.h"
#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "platform/services/SavedPhotosAlbum.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "share/container/ShareContainerScreens.h"
#include "shell/image/COImage.h"
#include "shell/widgets/PubLoadingView.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "shell/widgets/RoundedRectView.h"
#include "support/AlbumFixtures.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/EmlReader.h"
#include "support/KeyboardHelpers.h"
#include "support/LogCapture.h"
#include "support/UiHelpers.h"

using platform::localizedString;
using testsupport::centreColour;
using testsupport::closeTo;
using testsupport::PaintingTool;

namespace {

// Class name of the painting tool that each edit goes through; the edit tests register it for
// their own scope with RegisteredTools.
const QString kTool = QStringLiteral("FacRotateViewController");
// The tests compare the recorded notices with this whole list, so both the count and this order
// must match what album filing posts.
const QStringList kReloads = {QStringLiteral("NOTIFICATION_RELOAD_HOME_ALBUMS"),
                              QStringLiteral("NOTIFICATION_RELOAD_ALBUM"),
                              QStringLiteral("NOTIFICATION_RELOAD_PHOTOS")};

// The browser's answers: no album filing, no share entry.
class BrowserSource : public PubExportViewControllerDatasource {
public:
    // False keeps the doc and twitter entries hidden, as the browser test checks.
    bool isExportToDocumnet() override { return false; }
    QImage imageForExport() override { return picture; }
    QString photoPathForExport() override { return {}; }
    // A plain sample picture; one test swaps it for a null image so that a save has nothing to
    // write.
    QImage picture = testsupport::samplePicture(Qt::darkGreen);
};

// Presses the loading overlay's OK once it waits (armed before the tap that leads there, since
// the wait may begin inside the tap), and tells the message it showed.
class LoadingOk {
public:
    // Polls every 10 ms and presses OK at most once; the label text is read before the tap,
    // because the tap ends the wait.
    LoadingOk() {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
            if (!m_pressed && loading.isWaitingForDone()) {
                m_message = loading.loadingLabel()->text();
                m_pressed = true;
                testsupport::tap(loading.doneButton());
            }
        });
        m_poll.start();
    }
    // Waits up to 10 s for the press; on a timeout it records a failure and returns an empty
    // message. The settle after the press lets the sheet finish reacting.
    QString message() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_pressed; }, 10000));
        testsupport::settle();
        return m_message;
    }

private:
    QTimer m_poll;
    QString m_message;
    bool m_pressed = false;
};

class PubExportViewControllerTest : public testsupport::EditorTest {
protected:
    // The temporary library must exist before the environment variable is pointed at it, and the
    // old value is kept so TearDown can restore it.
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(m_library.isValid());
        m_previousLibrary = qgetenv("PELMORA_PHOTO_LIBRARY");
        qputenv("PELMORA_PHOTO_LIBRARY", m_library.path().toUtf8());
        ShareContainerScreens::registerClasses();
        // The album picker, as the application registers it.
        platform::ClassRegistry::registerClass<AlbumSelectController>(
            QStringLiteral("AlbumSelectController"));
        // Each observer captures its notice name, so reloads lists the notices in the order they
        // arrive; m_observer is the token they are registered under.
        for (const QString& name : kReloads) {
            platform::NotificationCenter::defaultCenter().addObserver(
                &m_observer, name,
                [this, name](const platform::Notification&) { reloads.append(name); });
        }
    }
    void TearDown() override {
        // Replaces the PubExportViewController registration with a factory that returns nullptr,
        // before the base teardown runs.
        platform::ClassRegistry::registerClass(QStringLiteral("PubExportViewController"),
                                               []() -> QObject* { return nullptr; });
        EditorTest::TearDown();
        // Restored only after the base teardown, so the editor is torn down while the library
        // variable still points at the temporary directory.
        qputenv("PELMORA_PHOTO_LIBRARY", m_previousLibrary);
    }

    // The modal manager's current controller, or nullptr when nothing is shown or the shown screen
    // is not an export sheet.
    static PubExportViewController* shownSheet() {
        return qobject_cast<PubExportViewController*>(
            PubPresentModalMng::sharedPubPresentModalMng().curController());
    }
    // A photo imported from a JPEG file into a new album, with its working rendition loaded.
    static std::shared_ptr<COImage> importFixture(const std::shared_ptr<AlbumFolderDO>& album) {
        // A 160x120 solid-blue JPEG is written to the temporary folder; each step only records its
        // failure, so the photo is returned even if a step failed.
        const QString path = QDir(platform::Sandbox::tmpPath()).filePath(QStringLiteral("in.jpg"));
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(qRgb(30, 90, 200));
        EXPECT_TRUE(testsupport::writeJpegFile(path, picture));
        auto photo = COImage::create();
        EXPECT_TRUE(photo->setOriginImageWithFile(path));
        EXPECT_TRUE(AlbumService().importPhotoIntoAlbum(photo, album));
        return photo;
    }
    // Opens the editor on the photo and applies a tool's edit the way a tool does.
    void openAndEdit(const std::shared_ptr<COImage>& photo) {
        openEditor(photo);
        auto* tool = qobject_cast<PaintingTool*>(openTool(kTool));
        ASSERT_NE(tool, nullptr);
        tool->paint();
        testsupport::tap(tool->topBarSaveButton());
        testsupport::settle();
        ASSERT_EQ(navigation->topViewController(), editor);
    }
    // Scans the picker's albums in order, taps the first row whose title matches (section 0) and
    // settles; if no title matches, the test fails.
    static void tapAlbumRow(AlbumSelectController* picker, const QString& title) {
        for (int row = 0; row < picker->albums().size(); ++row) {
            if (picker->albums()[row]->albumTitle() == title) {
                testsupport::tap(picker->tableView()->cellForRowAtIndexPath({0, row}));
                testsupport::settle();
                return;
            }
        }
        ADD_FAILURE() << "no album " << title.toStdString();
    }
    // The picker is presented wrapped in a NavigationController, so its top screen is returned;
    // nullptr when nothing is presented or that top screen is no picker.
    static AlbumSelectController* pickerOf(PubExportViewController* sheet) {
        auto* shown =
            qobject_cast<platform::NavigationController*>(sheet->presentedViewController());
        return shown ? qobject_cast<AlbumSelectController*>(shown->topViewController()) : nullptr;
    }
    // Full paths of the plain files in the Saved Photos folder; empty when the folder holds no
    // files or does not exist.
    static QStringList savedPhotos() {
        const QDir folder(platform::SavedPhotosAlbum::folderPath());
        QStringList files;
        for (const QString& name : folder.entryList(QDir::Files)) {
            files.append(folder.filePath(name));
        }
        return files;
    }

    // Filled by the notification observers; tests clear it before the step whose notices they
    // compare.
    QStringList reloads;

private:
    // The temporary library folder, which is removed when the fixture is destroyed.
    QTemporaryDir m_library;
    QByteArray m_previousLibrary;
    QObject m_observer;
};

TEST_F(PubExportViewControllerTest, TheMainRoadFromImportToAlbumSavedPhotosAndOutbox) {
    testsupport::RegisteredTools tools({kTool});
    const auto first = testsupport::createAlbum(QStringLiteral("First"));
    const auto second = testsupport::createAlbum(QStringLiteral("Second"));
    const auto photo = importFixture(first);
    ASSERT_NE(photo->photo(), nullptr);
    openAndEdit(photo);
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    // Cleared so that only the notices caused by filing are compared, not those from the import
    // and the edit.
    reloads.clear();

    // Save, then file into the second album.
    testsupport::tap(editor->saveButton());
    testsupport::settle();
    PubExportViewController* sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    // The editor's source asks for album filing, so both the doc and twitter entries are shown.
    EXPECT_FALSE(sheet->docButton()->isHidden());
    EXPECT_FALSE(sheet->twitterButton()->isHidden());
    testsupport::tap(sheet->docButton());
    testsupport::settle();
    AlbumSelectController* picker = pickerOf(sheet);
    ASSERT_NE(picker, nullptr);
    // The picker opened from the sheet is told not to show the photos inside the albums.
    EXPECT_FALSE(picker->delegate()->isNeedShowPhoto());
    tapAlbumRow(picker, QStringLiteral("Second"));
    EXPECT_EQ(reloads, kReloads) << "once each, in this order";
    EXPECT_EQ(sheet->presentedViewController(), nullptr) << "the picker closed";
    const auto filed =
        AlbumDBService::sharedAlbumDBService().getPhotosOfAlbumCategoryOrderBy(second->cID(), 0);
    ASSERT_EQ(filed.size(), 1);
    // Filing must write all three renditions of the photo: modify, preview and icon.
    for (const QString& file : {filed[0]->getModifyImagePath(), filed[0]->getPreviewImagePath(),
                                filed[0]->getIconImagePath()}) {
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }
    // The filed rendition's centre carries the paint colour, so the edited image was filed, not
    // the imported one.
    EXPECT_TRUE(closeTo(centreColour(QImage(filed[0]->getModifyImagePath())),
                        QColor(PaintingTool::kPaint)));

    // Save into Saved Photos: the edit lands there as a JPEG.
    EXPECT_TRUE(savedPhotos().isEmpty());
    // Armed before the tap, since the overlay's wait may begin inside the tap.
    LoadingOk done;
    testsupport::tap(sheet->albumButton());
    EXPECT_EQ(done.message(), localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbumDone")));
    const QStringList saved = savedPhotos();
    ASSERT_EQ(saved.size(), 1);
    // Saved Photos receives a JPEG with the same size as the photo's modify image, carrying the
    // edit's colour.
    EXPECT_EQ(QImageReader(saved[0]).format(), "jpeg");
    EXPECT_EQ(QImage(saved[0]).size(), photo->modifyImage().size());
    EXPECT_TRUE(closeTo(centreColour(QImage(saved[0])), QColor(PaintingTool::kPaint)));

    // Done closes the sheet after its slide; the editor's Export opens a new one: mail.
    testsupport::tap(sheet->doneButton());
    testsupport::settle();
    EXPECT_EQ(shownSheet(), nullptr);
    testsupport::tap(editor->exportButton());
    testsupport::settle();
    sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    testsupport::tap(sheet->mailButton());
    testsupport::settle();
    // The composer is presented on the sheet itself, not on the editor.
    auto* composer =
        qobject_cast<platform::MailComposeViewController*>(sheet->presentedViewController());
    ASSERT_NE(composer, nullptr);
    composer->sendItem()->sendAction();
    testsupport::settle();
    // After sending, a status alert reports the localized "sent" text; answering it must also
    // leave nothing presented on the sheet.
    platform::AlertView* status = testsupport::visibleAlert();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->title(), localizedString(QStringLiteral("MAIL_STATUS")));
    EXPECT_EQ(status->message(), localizedString(QStringLiteral("MAIL_RESULT_sent")));
    EXPECT_TRUE(testsupport::answerAlert(0));
    EXPECT_EQ(sheet->presentedViewController(), nullptr);

    // Exactly one .eml file must be in the outbox; it must parse, use CRLF line ends only and
    // carry Date and From headers.
    const QStringList outbox = testsupport::outboxFiles();
    ASSERT_EQ(outbox.size(), 1);
    const testsupport::EmlMessage mail = testsupport::readEmlFile(outbox[0]);
    ASSERT_TRUE(mail.valid);
    EXPECT_TRUE(mail.crlfOnly);
    EXPECT_EQ(mail.header(QStringLiteral("Subject")),
              localizedString(QStringLiteral("MAIL_SUBJECT")));
    EXPECT_FALSE(mail.header(QStringLiteral("Date")).isEmpty());
    EXPECT_FALSE(mail.header(QStringLiteral("From")).isEmpty());
    // Two parts: the localized body text, then the attachment.
    ASSERT_EQ(mail.parts.size(), 2);
    EXPECT_EQ(QString::fromUtf8(mail.parts[0].content),
              localizedString(QStringLiteral("MAIL_CONTENT")));
    // The attachment is named after the base name of the editor's export path and is typed
    // image/jpg.
    const QString attached = editor->photoPathForExport();
    EXPECT_EQ(mail.parts[1].headers.value(QStringLiteral("content-disposition")),
              QStringLiteral("attachment; filename=\"%1\"").arg(QFileInfo(attached).fileName()));
    EXPECT_TRUE(mail.parts[1]
                    .headers.value(QStringLiteral("content-type"))
                    .startsWith(QStringLiteral("image/jpg")));
    QImage decoded;
    // The attachment decodes as a JPEG with the edit's colour, and its bytes match the exported
    // file exactly.
    ASSERT_TRUE(decoded.loadFromData(mail.parts[1].content, "JPG"));
    EXPECT_TRUE(closeTo(centreColour(decoded), QColor(PaintingTool::kPaint)));
    QFile original(attached);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(mail.parts[1].content, original.readAll());
}

TEST_F(PubExportViewControllerTest, FailuresAreShownAndNeverPassedOffAsDone) {
    const auto first = testsupport::createAlbum(QStringLiteral("First"));
    const auto photo = testsupport::filedPhoto(false, qRgb(30, 90, 200));
    ASSERT_NE(photo, nullptr);
    openEditor(photo);
    testsupport::tap(editor->exportButton());
    testsupport::settle();
    PubExportViewController* sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);

    // Saved Photos cannot be written: a read-only folder (not for the superuser, whom modes do
    // not stop) and a file standing where the folder should be.
    const QString folder = platform::SavedPhotosAlbum::folderPath();
    const struct {
        const char* name;
        std::function<bool()> block;
        std::function<void()> unblock;
    } blockers[] = {
        {"read-only folder",
         [&] {
             // Skipped when running as the superuser, because permission bits would not stop the
             // write.
             return ::geteuid() != 0 && QDir().mkpath(folder) &&
                    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         [&] {
             // Write permission comes back first, because entries cannot be removed from a folder
             // without it.
             QFile::setPermissions(
                 folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
             QDir(folder).removeRecursively();
         }},
        {"file in its place",
         [&] {
             // A plain file at the folder's path, so the folder cannot be made.
             QFile blocker(folder);
             return blocker.open(QIODevice::WriteOnly);
         },
         [&] { QFile::remove(folder); }},
    };
    for (const auto& blocker : blockers) {
        SCOPED_TRACE(blocker.name);
        if (!blocker.block()) {
            continue;
        }
        LogCapture log;
        // Armed before the tap; the overlay must show the failure text, never the done text.
        LoadingOk failed;
        testsupport::tap(sheet->albumButton());
        EXPECT_EQ(failed.message(),
                  localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbumFailed")));
        EXPECT_TRUE(log.contains(QStringLiteral("Error: ")));
        EXPECT_TRUE(savedPhotos().isEmpty());
        // Undone before the next case, so each blocker is the only thing stopping the save.
        blocker.unblock();
    }

    // The album store refuses the new photo: the user is told, no reload notice goes out.
    ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().executeNonQuery(
        QStringLiteral("create trigger refuse before insert on pelmora_photo "
                       "begin select raise(abort, 'refused'); end")));
    testsupport::tap(sheet->docButton());
    testsupport::settle();
    AlbumSelectController* picker = pickerOf(sheet);
    ASSERT_NE(picker, nullptr);
    tapAlbumRow(picker, QStringLiteral("First"));
    // No reload notice goes out, the picker is closed, and an alert reports the failure.
    EXPECT_TRUE(reloads.isEmpty());
    EXPECT_EQ(sheet->presentedViewController(), nullptr);
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), localizedString(QStringLiteral("PubExport_SaveToAlbumFailed")));
    EXPECT_TRUE(testsupport::answerAlert(0));
    // The album stays empty after the refused insert.
    EXPECT_TRUE(AlbumDBService::sharedAlbumDBService()
                    .getPhotosOfAlbumCategoryOrderBy(first->cID(), 0)
                    .isEmpty());

    // A cancelled mail writes nothing and says so.
    testsupport::tap(sheet->mailButton());
    testsupport::settle();
    auto* composer =
        qobject_cast<platform::MailComposeViewController*>(sheet->presentedViewController());
    ASSERT_NE(composer, nullptr);
    composer->cancelItem()->sendAction();
    testsupport::settle();
    alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), localizedString(QStringLiteral("MAIL_RESULT_canceled")));
    EXPECT_TRUE(testsupport::answerAlert(0));
    EXPECT_TRUE(testsupport::outboxFiles().isEmpty());
}

TEST_F(PubExportViewControllerTest, FromTheBrowserOnlyAlbumFacebookAndMailShowCentred) {
    // A source that does not ask for album filing, presented without the editor through the modal
    // manager.
    BrowserSource source;
    auto* sheet = new PubExportViewController;
    sheet->setDatasource(&source);
    PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
        sheet, navigation->topViewController(), PubPresentModalMngAnimType_None);
    testsupport::settle();
    // These four stay hidden because the source's isExportToDocumnet returns false.
    for (platform::View* hidden :
         std::initializer_list<platform::View*>{sheet->docButton(), sheet->docLabel(),
                                                sheet->twitterButton(), sheet->twitterLable()}) {
        EXPECT_TRUE(hidden->isHidden());
    }
    // Each remaining button and its label share the centre x of 160.
    for (platform::View* centred : std::initializer_list<platform::View*>{
             sheet->albumButton(), sheet->albumLabel(), sheet->mailButton(), sheet->mailLable()}) {
        EXPECT_EQ(centred->center().x(), 160);
    }
    EXPECT_FALSE(sheet->facebookButton()->isHidden());
    EXPECT_EQ(sheet->exportTitleLable()->text(),
              localizedString(QStringLiteral("PubExport_Title")));
    // Facebook runs its own share: signed out, it says so in its own alert.
    testsupport::tap(sheet->facebookButton());
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Facebook Error"));
    EXPECT_EQ(alert->message(),
              localizedString(QStringLiteral("Could not authenticate you. Please relogin.")));
    EXPECT_TRUE(testsupport::answerAlert(0));
}

// The album picker is made by its class name: a screen of another class under that name is no
// picker, so nothing opens and the log says so.
TEST_F(PubExportViewControllerTest, AScreenThatIsNoAlbumPickerOpensNothing) {
    // Returns true so the doc button leads to the album picker.
    class EditSource : public BrowserSource {
    public:
        bool isExportToDocumnet() override { return true; }
    } source;
    auto* sheet = new PubExportViewController;
    sheet->setDatasource(&source);
    PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
        sheet, navigation->topViewController(), PubPresentModalMngAnimType_None);
    testsupport::settle();
    // The plain ViewController registration comes first: it must log "Not available yet" and
    // present nothing, so that the real picker, registered next, opens on a sheet with nothing
    // presented.
    for (const bool picker : {false, true}) {
        SCOPED_TRACE(picker ? "the picker" : "another screen");
        if (picker) {
            platform::ClassRegistry::registerClass<AlbumSelectController>(
                QStringLiteral("AlbumSelectController"));
        } else {
            platform::ClassRegistry::registerClass<platform::ViewController>(
                QStringLiteral("AlbumSelectController"));
        }
        LogCapture log;
        // buttonsActions is called directly instead of a tap, with the doc button as the sender.
        sheet->buttonsActions(sheet->docButton());
        testsupport::settle();
        EXPECT_EQ(log.contains(QStringLiteral("Not available yet: AlbumSelectController")),
                  !picker);
        AlbumSelectController* shown = pickerOf(sheet);
        EXPECT_EQ(shown != nullptr, picker);
        if (shown) {
            // Compared through AlbumSelectDelegate so both pointers refer to the same base
            // subobject of the sheet.
            EXPECT_EQ(shown->delegate(), static_cast<AlbumSelectDelegate*>(sheet));
        }
    }
}

// The editor hears of each button; taps while the board slides do nothing.
TEST_F(PubExportViewControllerTest, TheDelegateHearsTheTapsAndDoneWaitsForTheSlide) {
    // Records each button index and counts cancels, in the order the sheet reports them.
    class Answers : public PubExportViewControllerDelegate {
    public:
        void didClickButtonAtIndex(int index) override { indexes.append(index); }
        void didClickCancel() override { ++cancels; }
        QList<int> indexes;
        int cancels = 0;
    } answers;
    BrowserSource source;
    source.picture = QImage();  // nothing to export: no save starts
    // Animations are made non-instant so the board's rise is still running when the first button
    // press arrives.
    platform::Animation::setInstant(false);
    auto* sheet = new PubExportViewController;
    sheet->setDatasource(&source);
    sheet->setDelegate(&answers);
    PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
        sheet, navigation->topViewController(), PubPresentModalMngAnimType_None);
    EXPECT_TRUE(sheet->animation());
    sheet->buttonsActions(sheet->albumButton());
    EXPECT_TRUE(answers.indexes.isEmpty()) << "ignored while the board rises";
    // Finishing all animations ends the rise; instant animations are then restored for the rest of
    // the test.
    platform::Animation::finishAll();
    platform::Animation::setInstant(true);
    EXPECT_FALSE(sheet->animation());

    // Album and twitter each report their index, but the facebook press never reaches the
    // delegate.
    sheet->buttonsActions(sheet->albumButton());
    sheet->buttonsActions(sheet->twitterButton());
    sheet->buttonsActions(sheet->facebookButton());
    EXPECT_EQ(answers.indexes, (QList<int>{PubExportViewControllerDelegate::kSystemAlbumButtonIndex,
                                           PubExportViewControllerDelegate::kSnsButtonIndex}));
    // A QPointer turns null when the sheet is deleted, which lets the test tell whether the sheet
    // removed itself.
    const QPointer<PubExportViewController> alive(sheet);
    sheet->buttonsActions(sheet->doneButton());
    // The cancel is reported at once; the sheet only leaves the modal manager after settle() lets
    // its slide finish.
    EXPECT_EQ(answers.cancels, 1);
    testsupport::settle();
    EXPECT_EQ(PubPresentModalMng::sharedPubPresentModalMng().curController(), nullptr);
    EXPECT_TRUE(alive.isNull()) << "the sheet removed itself";
}

// The sheet holds the keys while it is up: typing goes nowhere, Return presses nothing (the sheet
// has no default button) and Escape is its Cancel, as a tap on it is.
TEST_F(PubExportViewControllerTest, EscapeIsTheSheetsCancel) {
    // Counts only cancels; every other callback keeps the base class behaviour.
    class Answers : public PubExportViewControllerDelegate {
    public:
        void didClickCancel() override { ++cancels; }
        int cancels = 0;
    } answers;
    BrowserSource source;
    auto* sheet = new PubExportViewController;
    sheet->setDatasource(&source);
    sheet->setDelegate(&answers);
    PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
        sheet, navigation->topViewController(), PubPresentModalMngAnimType_None);
    testsupport::settle();
    const QPointer<PubExportViewController> alive(sheet);
    // A typed letter and Return must neither cancel nor close the sheet; then Escape must do both.
    testsupport::typeText(window(), QStringLiteral("q"));
    testsupport::pressKey(window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    testsupport::settle();
    EXPECT_EQ(answers.cancels, 0);
    EXPECT_EQ(PubPresentModalMng::sharedPubPresentModalMng().curController(), sheet);
    testsupport::pressKey(window(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    testsupport::settle();
    EXPECT_EQ(answers.cancels, 1);
    EXPECT_EQ(PubPresentModalMng::sharedPubPresentModalMng().curController(), nullptr);
    EXPECT_TRUE(alive.isNull()) << "the sheet did not go";
}

// The box that says the picture was saved lies over the screen, never over the sheet's board:
// nothing of the sheet shows through it or beside its OK button. With and without the status bar
// (the album screens hide it), and for the message of a failed save as well.
class PubExportSavedBoxTest : public PubExportViewControllerTest,
                              public ::testing::WithParamInterface<bool> {
protected:
    // Shows the status bar again before the base teardown, because the parameter may have hidden
    // it.
    void TearDown() override {
        platform::Application::sharedApplication().setStatusBarHidden(false);
        PubExportViewControllerTest::TearDown();
    }
};

TEST_P(PubExportSavedBoxTest, TheSavedBoxLeavesTheBoardInSight) {
    testsupport::RegisteredTools tools({kTool});
    platform::Application::sharedApplication().setStatusBarHidden(GetParam());
    testsupport::settle();
    const auto photo = importFixture(testsupport::createAlbum(QStringLiteral("First")));
    openAndEdit(photo);
    testsupport::tap(editor->saveButton());
    testsupport::settle();
    PubExportViewController* sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    platform::View* board = sheet->controlBoardView();
    // Passing nullptr converts the board's bounds into window coordinates, the same space as the
    // box measured below.
    const QRectF boardInWindow = board->convertRectToView(board->bounds(), nullptr);
    PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
    for (const char* message :
         {"PubExport_SavePhotoToSysAlbumDone", "PubExport_SavePhotoToSysAlbumFailed"}) {
        SCOPED_TRACE(message);
        QRectF box;
        // showMessageWithDoneButton only returns after OK is pressed, so this zero-delay timer
        // fires inside it: it measures the box while shown, then taps OK to end the wait.
        QTimer::singleShot(0, [&] {
            box = loading.roundRectView()->convertRectToView(loading.roundRectView()->bounds(),
                                                             nullptr);
            testsupport::tap(loading.doneButton());
        });
        loading.showMessageWithDoneButton(localizedString(QString::fromLatin1(message)));
        // An empty box means the timer never measured it; otherwise the box must not overlap the
        // board.
        ASSERT_FALSE(box.isEmpty());
        EXPECT_FALSE(box.intersects(boardInWindow))
            << testing::PrintToString(box) << " over " << testing::PrintToString(boardInWindow);
    }
}

// Runs the case with the status bar shown (false) and hidden (true), naming each run after that
// state.
INSTANTIATE_TEST_SUITE_P(StatusBar, PubExportSavedBoxTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Hidden" : "Shown"; });

}  // namespace
