#include "platform/services/MailComposeViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "support/EmlReader.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::MailComposeResult;
using platform::MailComposeViewController;
using platform::MailOutbox;

namespace {

class Recorder : public platform::MailComposeViewControllerDelegate {
public:
    void mailComposeControllerDidFinishWithResultError(MailComposeViewController* controller,
                                                       MailComposeResult result,
                                                       const QString& error) override {
        results.append(result);
        errors.append(error);
        controller->dismissModalViewControllerAnimated(false);
    }
    QList<MailComposeResult> results;
    QStringList errors;
};

class MailComposeViewControllerTest : public testsupport::UiTest {
protected:
    MailComposeViewController* present() {
        auto* root = new platform::ViewController;
        window()->setRootViewController(root);
        auto* composer = new MailComposeViewController;
        composer->setMailComposeDelegate(&recorder);
        composer->setSubject(QStringLiteral("A picture"));
        composer->setMessageBodyIsHTML(QStringLiteral("Look & see"), false);
        composer->addAttachmentDataMimeTypeFileName(
            QByteArray("JPEGDATA"), QStringLiteral("image/jpg"), QStringLiteral("picture.jpg"));
        root->presentModalViewControllerAnimated(composer, false);
        testsupport::settle();
        m_root.reset(root);
        return composer;
    }
    void TearDown() override {
        window()->setRootViewController(nullptr);
        m_root.reset();
        testsupport::settle();
        UiTest::TearDown();
    }
    Recorder recorder;

private:
    std::unique_ptr<platform::ViewController> m_root;
};

TEST_F(MailComposeViewControllerTest, SendWritesWhatTheFieldsSayIntoTheOutbox) {
    MailComposeViewController* composer = present();
    EXPECT_TRUE(composer->toField()->text().isEmpty()) << "no recipients: an empty To field";
    ASSERT_EQ(composer->attachmentLabels().size(), 1);
    EXPECT_TRUE(composer->attachmentLabels()[0]->text().startsWith(QStringLiteral("picture.jpg")));
    composer->toField()->setText(QStringLiteral("ann@example.org, bo@example.org"));
    composer->subjectField()->setText(QStringLiteral("Edited subject"));
    composer->sendItem()->sendAction();
    testsupport::settle();

    ASSERT_EQ(recorder.results, QList<MailComposeResult>{MailComposeResult::Sent});
    const QStringList files = testsupport::outboxFiles();
    ASSERT_EQ(files.size(), 1);
    const testsupport::EmlMessage mail = testsupport::readEmlFile(files[0]);
    ASSERT_TRUE(mail.valid);
    EXPECT_EQ(mail.header(QStringLiteral("Subject")), QStringLiteral("Edited subject"));
    EXPECT_EQ(mail.header(QStringLiteral("To")), QStringLiteral("ann@example.org, bo@example.org"));
    EXPECT_EQ(mail.header(QStringLiteral("From")), QString::fromLatin1(MailOutbox::kDefaultFrom));
    EXPECT_EQ(QString::fromUtf8(mail.parts[0].content), QStringLiteral("Look & see"));
    EXPECT_EQ(mail.parts[1].content, QByteArray("JPEGDATA"));
}

TEST_F(MailComposeViewControllerTest, CancelAndAFailedSendAreReportedAsSuch) {
    present()->cancelItem()->sendAction();
    testsupport::settle();
    EXPECT_TRUE(testsupport::outboxFiles().isEmpty());

    // An Outbox that cannot be made: nothing can be sent.
    QFile blocker(MailOutbox::folderPath());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).path()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(MailComposeViewController::canSendMail());
    present()->sendItem()->sendAction();
    testsupport::settle();
    ASSERT_EQ(recorder.results,
              (QList<MailComposeResult>{MailComposeResult::Cancelled, MailComposeResult::Failed}));
    EXPECT_TRUE(recorder.errors[0].isEmpty());
    EXPECT_FALSE(recorder.errors[1].isEmpty());
}

}  // namespace
