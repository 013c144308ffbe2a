/*
 * Checks MailUIUtil through a Mailer that serves as both its MailSource, supplying subject, body,
 * HTML flag, recipients and attachments, and its MailDelegate, which is handed the composer to
 * present and the result text to report. SetUp wires the same Mailer into the utility. Each test
 * sets the Mailer's fields, calls showSendMailUI and settles the event loop. It then presses the
 * composer's send or cancel item and checks the texts the delegate recorded, the utility's picker
 * and last result, and the outbox. When no outbox folder can be made, the utility opens a mailto
 * link instead, and that link's encoding is checked value by value.
 */
#include "share/container/MailUIUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/Sandbox.h"
#include "support/EmlReader.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::MailComposeResult;
using platform::MailComposeViewController;

namespace {

// A screen that mails: it answers as the source and records what the utility tells it.
class Mailer : public MailSource, public MailDelegate {
public:
    // Each getter returns a public field, so a test sets its inputs before calling showSendMailUI
    // and the utility reads them at that point.
    QString getSubject() override { return subject; }
    QString getContent() override { return content; }
    QList<MailAttachInfo> getAttachInfos() override { return attachments; }
    QStringList getTOMailAddress() override { return to; }
    bool isContentHtml() override { return html; }
    // Keeps the composer so later checks can compare it with util.picker() and with the picker
    // passed back on completion; it is presented without animation, so one settle() is enough to
    // show it.
    void showMailUI(MailComposeViewController* composer) override {
        shown = composer;
        host->presentModalViewControllerAnimated(composer, false);
    }
    // Appends every result text, so a list holding exactly one entry proves the delegate was told
    // once; the EXPECT_EQ ties the report to the composer this Mailer was asked to show.
    void showResultandDoEnd(const QString& result, MailComposeViewController* picker) override {
        results.append(result);
        EXPECT_EQ(picker, shown);
        host->dismissModalViewControllerAnimated(false);
    }

    // Both texts hold "&", "#" and spaces, so a mailto link has to percent-encode them to keep
    // each value whole.
    QString subject = QStringLiteral("Party & fun #1");
    QString content = QStringLiteral("Bring cake & friends #2");
    QList<MailAttachInfo> attachments;
    QStringList to;
    bool html = false;
    // Set by the fixture's SetUp; the Mailer only borrows it to present and dismiss the composer.
    platform::ViewController* host = nullptr;
    MailComposeViewController* shown = nullptr;
    QStringList results;
};

// Gives every test a fresh root screen, with the utility wired to one Mailer as both source and
// delegate.
class MailUIUtilTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The host becomes the window's root before the utility is wired, so the composer has a
        // screen to be presented on; the fixture owns it and deletes it in TearDown.
        m_host = new platform::ViewController;
        window()->setRootViewController(m_host);
        mailer.host = m_host;
        util.setMailSource(&mailer);
        util.setMailDelegate(&mailer);
    }
    void TearDown() override {
        // Detaching the root before the delete keeps the window from holding a deleted controller,
        // and settle() runs any deferred work before the base teardown.
        window()->setRootViewController(nullptr);
        delete m_host;
        testsupport::settle();
        UiTest::TearDown();
    }
    // Writes the bytes to a file under a "P1" folder in the sandbox's documents path, creating the
    // folder if needed, and returns the full path; a failed open is recorded but the path is still
    // returned.
    QString writeFile(const QString& name, const QByteArray& data) {
        const QString folder =
            QDir(platform::Sandbox::documentsPath()).filePath(QStringLiteral("P1"));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    }
    Mailer mailer;
    MailUIUtil util;

private:
    platform::ViewController* m_host = nullptr;
};

TEST_F(MailUIUtilTest, TheComposerGetsTheSourcesPartsAndAttachesByBaseName) {
    mailer.html = true;
    mailer.to = {QStringLiteral("ann@example.org")};
    // One readable file and one path that does not exist: only the first may become an attachment,
    // and it must be named by its base name "modify.jpg", not by its full path.
    mailer.attachments = {
        MailAttachInfo(writeFile(QStringLiteral("modify.jpg"), "JPEG"),
                       QStringLiteral("image/jpg")),
        MailAttachInfo(QStringLiteral("/no/such/file.jpg"), QStringLiteral("image/jpg"))};
    // The capture starts before showSendMailUI, so the error logged for the unreadable attachment
    // is caught.
    LogCapture log;
    util.showSendMailUI();
    testsupport::settle();
    ASSERT_NE(mailer.shown, nullptr);
    EXPECT_EQ(util.picker(), mailer.shown);
    EXPECT_TRUE(log.contains(QStringLiteral("Error: "))) << "the unreadable file is left out";
    const platform::MailMessage mail = mailer.shown->message();
    EXPECT_EQ(mail.subject, mailer.subject);
    EXPECT_EQ(mail.body, mailer.content);
    EXPECT_TRUE(mail.isHtml);
    EXPECT_EQ(mail.toRecipients, mailer.to);
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_EQ(mail.attachments[0].fileName, QStringLiteral("modify.jpg"));
    EXPECT_EQ(mail.attachments[0].data, QByteArray("JPEG"));
    EXPECT_EQ(mail.attachments[0].mimeType, QStringLiteral("image/jpg"));

    // Sending goes through the composer's own item: the delegate gets exactly one localized "sent"
    // text, lastResult becomes Sent and one file lands in the outbox.
    mailer.shown->sendItem()->sendAction();
    testsupport::settle();
    EXPECT_EQ(mailer.results,
              QStringList{platform::localizedString(QStringLiteral("MAIL_RESULT_sent"))});
    EXPECT_EQ(util.lastResult(), MailComposeResult::Sent);
    EXPECT_EQ(testsupport::outboxFiles().size(), 1);
}

// Result codes 0 to 3 each have their own key; 4 and -1 both give the not-sent key, so any value
// outside that range takes the default.
TEST_F(MailUIUtilTest, EveryComposerResultHasItsText) {
    const struct {
        int result;
        const char* key;
    } cases[] = {{0, "MAIL_RESULT_canceled"}, {1, "MAIL_RESULT_saved"},
                 {2, "MAIL_RESULT_sent"},     {3, "MAIL_RESULT_failed"},
                 {4, "MAIL_RESULT_not_sent"}, {-1, "MAIL_RESULT_not_sent"}};
    for (const auto& c : cases) {
        EXPECT_EQ(MailUIUtil::resultKey(c.result), QString::fromLatin1(c.key)) << c.result;
    }
    // After the table, a real cancel through the composer must yield one canceled text and write
    // nothing to the outbox.
    util.showSendMailUI();
    testsupport::settle();
    ASSERT_NE(mailer.shown, nullptr);
    mailer.shown->cancelItem()->sendAction();
    testsupport::settle();
    EXPECT_EQ(mailer.results,
              QStringList{platform::localizedString(QStringLiteral("MAIL_RESULT_canceled"))});
    EXPECT_TRUE(testsupport::outboxFiles().isEmpty());
}

TEST_F(MailUIUtilTest, WithoutAComposerAMailLinkKeepsEachValueWhole) {
    // No Outbox can be made: the mail link takes over.
    QFile blocker(platform::MailOutbox::folderPath());
    // A plain file is created at the outbox folder's own path, after its parent is made, so that
    // folder cannot be created.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).path()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    platform::Application& app = platform::Application::sharedApplication();
    // Counting the opened URLs first lets the check require exactly one new link.
    const qsizetype before = app.openedURLs().size();
    util.showSendMailUI();
    testsupport::settle();
    EXPECT_EQ(mailer.shown, nullptr);
    EXPECT_TRUE(mailer.results.isEmpty());
    ASSERT_EQ(app.openedURLs().size(), before + 1);
    const QUrl link = app.openedURLs().last();
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    // The raw encoded form must show "&" as %26, "#" as %23 and spaces as %20, with body following
    // subject directly.
    EXPECT_TRUE(link.toEncoded().contains("&subject=Party%20%26%20fun%20%231&body="));
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), mailer.subject);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), mailer.content);
    // The link must also carry a cc item that is not empty.
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("cc")).isEmpty());
    EXPECT_TRUE(link.fragment().isEmpty()) << "a \"#\" never cuts the link short";
}

}  // namespace
