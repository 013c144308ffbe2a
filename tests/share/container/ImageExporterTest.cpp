/*
 * Tests the image exporters against real screens, photo stores, clipboard and mail outbox. Each
 * exporter is built with a sample picture and a Reports delegate and started with beginWithView.
 * Each test then checks what the exporter left behind (album rows, saved files, clipboard, outbox
 * mail) and what it reported. Reports also notes the activity display's message at each report, so
 * the tests see whether the display and the delegate agree. The fixture points the photo library
 * at a temporary directory, registers the album picker and puts a navigation controller on the
 * window; teardown removes the screen and restores the variable.
 */
#include "share/container/ImageExporter.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "album/edit/AlbumSelectController.h"
#include "album/store/AlbumDBService.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/SavedPhotosAlbum.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "share/container/CopyExporter.h"
#include "share/container/DocPhotoAlbumExporter.h"
#include "share/container/ExporterViewController.h"
#include "share/container/MailExporter.h"
#include "share/container/SysPhotoAlbumExporter.h"
#include "shell/widgets/PstActivityIndicator.h"
#include "support/AlbumFixtures.h"
#include "support/EmlReader.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::localizedString;

namespace {

// Records what exporters report, and the activity display's message at that moment.
class Reports : public ImageExporterDelegate, public ExporterViewDelegate {
public:
    void imageExporterDidFailWithError(ImageExporter* exporter, const QString& error) override {
        events.append(QStringLiteral("failed: ") + error);
        // Sampled at the moment of the report, so the list holds what the display showed when the
        // delegate heard.
        shownAtReport.append(shownMessage());
    }
    void imageExporterDidFinishExporting(ImageExporter* exporter) override {
        events.append(QStringLiteral("finished"));
        shownAtReport.append(shownMessage());
    }
    // Gives the export list the same picture the exporters are built with, so sizes can be
    // compared with it.
    QImage ExporterViewControllerRequestImage(ExporterViewController* controller) override {
        return picture;
    }
    // Empty when no indicator exists or it has no sub-message label.
    static QString shownMessage() {
        PstActivityIndicator* display = PstActivityIndicator::existingIndicator();
        return display && display->subMessageLabel() ? display->subMessageLabel()->text()
                                                     : QString();
    }
    QStringList events;
    QStringList shownAtReport;
    QImage picture = testsupport::samplePicture(Qt::darkRed);
};

class ImageExporterTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(m_library.isValid());
        // Saved so that TearDown can restore the variable after the test has used the fixture's
        // own temporary library.
        m_previousLibrary = qgetenv("PELMORA_PHOTO_LIBRARY");
        qputenv("PELMORA_PHOTO_LIBRARY", m_library.path().toUtf8());
        // The album picker, as the application registers it.
        platform::ClassRegistry::registerClass<AlbumSelectController>(
            QStringLiteral("AlbumSelectController"));
        testsupport::resetAlbumStore();
        m_root = new platform::NavigationController(new platform::ViewController);
        window()->setRootViewController(m_root);
        testsupport::settle();
    }
    void TearDown() override {
        // Hides any activity display a test left showing before the root screen goes away.
        if (PstActivityIndicator* display = PstActivityIndicator::existingIndicator()) {
            display->hide();
        }
        // The root is detached from the window before it is deleted.
        window()->setRootViewController(nullptr);
        delete m_root;
        testsupport::settle();
        UiTest::TearDown();
        qputenv("PELMORA_PHOTO_LIBRARY", m_previousLibrary);
    }
    template <class Exporter>
    std::unique_ptr<Exporter> make() {
        // Each exporter gets the delegate's picture and reports to the delegate.
        auto exporter = std::make_unique<Exporter>(reports.picture);
        exporter->setDelegate(&reports);
        return exporter;
    }
    // The picker is the top screen of the navigation controller that the root presents; nullptr
    // once it has closed.
    AlbumSelectController* picker() const {
        auto* shown =
            qobject_cast<platform::NavigationController*>(m_root->presentedViewController());
        return shown ? qobject_cast<AlbumSelectController*>(shown->topViewController()) : nullptr;
    }
    // Creates an empty file at path, with its parent directories, so a later attempt to make a
    // directory there fails; the tests use it to force save failures.
    static void blockPath(const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile blocker(path);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    Reports reports;
    platform::NavigationController* m_root = nullptr;

private:
    QTemporaryDir m_library;
    QByteArray m_previousLibrary;
};

TEST_F(ImageExporterTest, DocumentsFilesIntoThePickedAlbumAndAlwaysClosesThePicker) {
    const auto album = testsupport::createAlbum(QStringLiteral("Trips"));
    auto exporter = make<DocPhotoAlbumExporter>();
    EXPECT_EQ(exporter->rootViewController(), m_root);

    // Leaving with Cancel says nothing.
    exporter->beginWithView(nullptr);
    testsupport::settle();
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->title(), localizedString(QStringLiteral("Documents")));
    // The picker's left bar button acts as Cancel.
    picker()->navigationItem()->leftBarButtonItem()->sendAction();
    testsupport::settle();
    EXPECT_EQ(picker(), nullptr);
    EXPECT_TRUE(reports.events.isEmpty());

    // Success is shown and told before the picker closes.
    exporter->beginWithView(nullptr);
    testsupport::settle();
    ASSERT_NE(picker(), nullptr);
    // Picks the album directly, as a tap in the picker would.
    exporter->albumSelectedWithController(album, picker());
    testsupport::settle();
    EXPECT_EQ(picker(), nullptr);
    // One photo row in the album shows that the filing succeeded.
    EXPECT_EQ(AlbumDBService::sharedAlbumDBService()
                  .getPhotosOfAlbumCategoryOrderBy(album->cID(), 0)
                  .size(),
              1);

    // A refused filing: "expt failed", the fixed text, and the picker still closes.
    ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().executeNonQuery(
        QStringLiteral("create trigger refuse before insert on pelmora_photo "
                       "begin select raise(abort, 'refused'); end")));
    // With the trigger aborting every insert into the photo table, this third filing fails.
    exporter->beginWithView(nullptr);
    testsupport::settle();
    exporter->albumSelectedWithController(album, picker());
    testsupport::settle();
    EXPECT_EQ(picker(), nullptr);
    // The cancelled first round added nothing, so the list holds the second round's success and
    // this round's failure. The delegate gets the exporter's fixed failure text while the display
    // shows the localized one.
    EXPECT_EQ(reports.events,
              (QStringList{QStringLiteral("finished"),
                           QStringLiteral("failed: ") + DocPhotoAlbumExporter::kFailureText}));
    EXPECT_EQ(reports.shownAtReport,
              (QStringList{localizedString(QStringLiteral("expt successful")),
                           localizedString(QStringLiteral("expt failed"))}));
}

TEST_F(ImageExporterTest, SystemAlbumSavesOnAWorkerAndReportsTheOutcome) {
    auto exporter = make<SysPhotoAlbumExporter>();
    exporter->beginWithView(nullptr);
    // The save runs on a worker, so the test waits for isSaving to clear rather than for a report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exporter->isSaving(); }, 10000));
    // The first save leaves exactly one file in the saved-photos folder.
    EXPECT_EQ(QDir(platform::SavedPhotosAlbum::folderPath()).entryList(QDir::Files).size(), 1);

    QDir(platform::SavedPhotosAlbum::folderPath()).removeRecursively();
    // With the folder removed and a file put where it goes, the next save cannot create it.
    blockPath(platform::SavedPhotosAlbum::folderPath());
    LogCapture log;
    exporter->beginWithView(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exporter->isSaving(); }, 10000));
    ASSERT_EQ(reports.events.size(), 2);
    EXPECT_EQ(reports.events[0], QStringLiteral("finished"));
    EXPECT_TRUE(reports.events[1].startsWith(QStringLiteral("failed: cannot create")));
    EXPECT_EQ(reports.shownAtReport,
              (QStringList{localizedString(QStringLiteral("expt successful")),
                           localizedString(QStringLiteral("expt failed"))}));
}

TEST_F(ImageExporterTest, CopyPutsTheLatestPictureOnThePasteboard) {
    auto exporter = make<CopyExporter>();
    const QImage replaced = testsupport::samplePicture(Qt::yellow, QSize(30, 20));
    // Replaces the picture given at construction; the clipboard's size then shows which picture
    // was copied.
    exporter->setImage(replaced);
    exporter->beginWithView(nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), replaced.size());
    EXPECT_EQ(reports.events, QStringList{QStringLiteral("finished")});
    EXPECT_EQ(reports.shownAtReport, QStringList{localizedString(QStringLiteral("Copied"))});
    EXPECT_NE(localizedString(QStringLiteral("expt copying")), QStringLiteral("xxx"));
}

TEST_F(ImageExporterTest, MailReportsSentCancelledAndFailedMailsAsSuch) {
    auto exporter = make<MailExporter>();
    const auto composer = [&] {
        return qobject_cast<platform::MailComposeViewController*>(
            m_root->presentedViewController());
    };
    exporter->beginWithView(nullptr);
    testsupport::settle();
    ASSERT_NE(composer(), nullptr);
    // Sending writes the mail into the outbox folder and closes the composer.
    composer()->sendItem()->sendAction();
    testsupport::settle();
    EXPECT_EQ(composer(), nullptr);
    const QStringList outbox = testsupport::outboxFiles();
    ASSERT_EQ(outbox.size(), 1);
    const testsupport::EmlMessage mail = testsupport::readEmlFile(outbox[0]);
    ASSERT_TRUE(mail.valid);
    EXPECT_EQ(mail.header(QStringLiteral("Subject")),
              localizedString(QStringLiteral("share image")));
    QImage attached;
    // The second part holds the attached picture, decoded as JPEG, and its size must match the
    // delegate's picture.
    ASSERT_TRUE(attached.loadFromData(mail.parts[1].content, "JPG"));
    EXPECT_EQ(attached.size(), reports.picture.size());

    exporter->beginWithView(nullptr);
    testsupport::settle();
    // A cancelled mail adds no report, which the count of two below confirms.
    composer()->cancelItem()->sendAction();
    testsupport::settle();

    QDir(platform::MailOutbox::folderPath()).removeRecursively();
    // As with the photo folder, a file where the outbox folder goes makes the next send fail.
    blockPath(platform::MailOutbox::folderPath());
    exporter->beginWithView(nullptr);
    testsupport::settle();
    composer()->sendItem()->sendAction();
    testsupport::settle();
    ASSERT_EQ(reports.events.size(), 2) << "a cancelled mail reports nothing";
    EXPECT_EQ(reports.events[0], QStringLiteral("finished"));
    EXPECT_TRUE(reports.events[1].startsWith(QStringLiteral("failed: cannot create")));
    // Mail uses its own display texts for a sent and a failed mail.
    EXPECT_EQ(reports.shownAtReport, (QStringList{localizedString(QStringLiteral("mail sended")),
                                                  localizedString(QStringLiteral("mail failed"))}));
}

// A mail kept as a draft is not sent: the display says it was saved and the delegate hears
// nothing, neither finished nor failed. (The desktop's composer has no drafts; the phone's
// composer answers so.)
TEST_F(ImageExporterTest, ASavedMailSaysSoAndTellsTheDelegateNothing) {
    auto exporter = make<MailExporter>();
    exporter->beginWithView(nullptr);
    testsupport::settle();
    auto* composer =
        qobject_cast<platform::MailComposeViewController*>(m_root->presentedViewController());
    ASSERT_NE(composer, nullptr);
    // Calls the completion handler directly with the Saved result and no error.
    exporter->mailComposeControllerDidFinishWithResultError(
        composer, platform::MailComposeResult::Saved, QString());
    testsupport::settle();
    EXPECT_TRUE(reports.events.isEmpty());
    EXPECT_EQ(Reports::shownMessage(), localizedString(QStringLiteral("mail saved")));
    EXPECT_EQ(m_root->presentedViewController(), nullptr) << "the composer closes";
    EXPECT_TRUE(testsupport::outboxFiles().isEmpty());
}

TEST_F(ImageExporterTest, WithoutAScreenToShowOverTheExportFailsInsteadOfStopping) {
    // With no root screen there is nothing to show the picker over.
    window()->setRootViewController(nullptr);
    auto exporter = make<DocPhotoAlbumExporter>();
    LogCapture log;
    exporter->beginWithView(nullptr);
    // Here the delegate's error is the localized display text itself.
    EXPECT_EQ(reports.events, QStringList{QStringLiteral("failed: ") +
                                          localizedString(QStringLiteral("expt failed"))});
    // The log names the cause.
    EXPECT_TRUE(log.contains(QStringLiteral("Error: no screen")));
}

TEST_F(ImageExporterTest, TheListOffersEveryExporterAndStartsTheTappedOne) {
    auto* list = new ExporterViewController;
    list->setDelegate(&reports);
    m_root->pushViewControllerAnimated(list, false);
    testsupport::settle();
    const QList<QList<ImageExporter*>>& sections = list->exporterList();
    // Two sections: the three local exporters in the order copy, system album, documents, then
    // mail alone.
    ASSERT_EQ(sections.size(), 2);
    ASSERT_EQ(sections[0].size(), 3);
    EXPECT_NE(qobject_cast<CopyExporter*>(sections[0][0]), nullptr);
    EXPECT_NE(qobject_cast<SysPhotoAlbumExporter*>(sections[0][1]), nullptr);
    EXPECT_NE(qobject_cast<DocPhotoAlbumExporter*>(sections[0][2]), nullptr);
    ASSERT_EQ(sections[1].size(), 1);
    EXPECT_NE(qobject_cast<MailExporter*>(sections[1][0]), nullptr);
    platform::TableViewCell* copyRow = list->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(copyRow, nullptr);
    EXPECT_EQ(copyRow->textLabel()->text(), localizedString(QStringLiteral("Copy")));
    // A row shows a localized label and an icon, and its height is the controller's constant.
    EXPECT_FALSE(copyRow->imageView()->image().isNull());
    EXPECT_EQ(list->tableView()->rectForRowAtIndexPath({0, 0}).height(),
              ExporterViewController::kRowHeight);

    // The clipboard is cleared first, so the size check can pass only if the tap copied.
    QGuiApplication::clipboard()->clear();
    testsupport::tap(copyRow);
    testsupport::settle();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), reports.picture.size());
    // The list handed the copy exporter the delegate's picture.
    EXPECT_EQ(sections[0][0]->image().size(), reports.picture.size());
}

}  // namespace
