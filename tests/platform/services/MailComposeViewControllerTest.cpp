/*
 * Tests the mail compose screen through its fields, buttons and delegate. Messages are read back
 * from the outbox folder, and the body's pixels are inspected. The fixture's present() builds a
 * root controller, shows a composer over it with a fixed subject, body and one attachment, and
 * keeps the root alive until the next present or TearDown. The shared Recorder collects each
 * finish result with its error and dismisses the composer. Tests then press send or cancel and let
 * the event loop settle before checking results, alerts and written files.
 */
#include "platform/services/MailComposeViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"
#include "platform/ui/TextView.h"
#include "support/AlertHelpers.h"
#include "support/EmlReader.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::MailComposeResult;
using platform::MailComposeViewController;
using platform::MailOutbox;

namespace {

// The lines of dark text drawn in a picture of text on a light ground, top to bottom: each the
// box of a band of rows holding dark pixels.
QList<QRect> textLines(const QImage& drawn) {
    // Worked example: dark pixels on rows 10–19 and 22–30 with rows 20–21 clear give two boxes,
    // because a row joins the last box only when that box ends on the row just above.
    QList<QRect> lines;
    for (int y = 0; y < drawn.height(); ++y) {
        QRect row;
        for (int x = 0; x < drawn.width(); ++x) {
            // A gray level below 128 counts as ink, so both anti-aliased edges and the light
            // ground are left out.
            if (qGray(drawn.pixel(x, y)) < 128) {
                row |= QRect(x, y, 1, 1);
            }
        }
        if (row.isEmpty()) {
            continue;
        }
        if (!lines.isEmpty() && lines.last().bottom() == y - 1) {
            lines.last() |= row;
        } else {
            lines.append(row);
        }
    }
    return lines;
}

// Dismisses the composer inside the callback, so once a test settles the window holds only the
// root again and the next present() starts from there.
class Recorder : public platform::MailComposeViewControllerDelegate {
public:
    void mailComposeControllerDidFinishWithResultError(MailComposeViewController* controller,
                                                       MailComposeResult result,
                                                       const QString& error) override {
        results.append(result);
        errors.append(error);
        // Non-animated, so one settle after a send or cancel is enough to finish the dismissal.
        controller->dismissModalViewControllerAnimated(false);
    }
    QList<MailComposeResult> results;
    QStringList errors;
};

class MailComposeViewControllerTest : public testsupport::UiTest {
protected:
    // Defaults give a plain-text body with an ampersand in it; HTML tests pass their own body and
    // isHtml.
    MailComposeViewController* present(const QString& body = QStringLiteral("Look & see"),
                                       bool isHtml = false) {
        auto* root = new platform::ViewController;
        window()->setRootViewController(root);
        auto* composer = new MailComposeViewController;
        composer->setMailComposeDelegate(&recorder);
        composer->setSubject(QStringLiteral("A picture"));
        composer->setMessageBodyIsHTML(body, isHtml);
        composer->addAttachmentDataMimeTypeFileName(
            QByteArray("JPEGDATA"), QStringLiteral("image/jpg"), QStringLiteral("picture.jpg"));
        // Presented before the old root is released, because m_root.reset(root) below deletes the
        // previous root only after the window has the new one.
        root->presentModalViewControllerAnimated(composer, false);
        testsupport::settle();
        m_root.reset(root);
        return composer;
    }
    void TearDown() override {
        // The window lets go of the root first, and only then is the root deleted, so the window
        // never holds a deleted controller.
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
    // No recipients were set, so the To field starts empty.
    EXPECT_TRUE(composer->toField()->text().isEmpty()) << "no recipients: an empty To field";
    ASSERT_EQ(composer->attachmentLabels().size(), 1);
    EXPECT_TRUE(composer->attachmentLabels()[0]->text().startsWith(QStringLiteral("picture.jpg")));
    composer->toField()->setText(QStringLiteral("ann@example.org, bo@example.org"));
    composer->subjectField()->setText(QStringLiteral("Edited subject"));
    // The field contents at send time win over what present() set: the edited subject and the
    // typed recipients are what get written.
    composer->sendItem()->sendAction();
    testsupport::settle();

    ASSERT_EQ(recorder.results, QList<MailComposeResult>{MailComposeResult::Sent});
    const QStringList files = testsupport::outboxFiles();
    ASSERT_EQ(files.size(), 1);
    const testsupport::EmlMessage mail = testsupport::readEmlFile(files[0]);
    ASSERT_TRUE(mail.valid);
    EXPECT_EQ(mail.header(QStringLiteral("Subject")), QStringLiteral("Edited subject"));
    EXPECT_EQ(mail.header(QStringLiteral("To")), QStringLiteral("ann@example.org, bo@example.org"));
    // With no sender given, the default sender constant is used.
    EXPECT_EQ(mail.header(QStringLiteral("From")), QString::fromLatin1(MailOutbox::kDefaultFrom));
    // Part 0 is the body and part 1 is the attachment, whose bytes arrive unchanged.
    EXPECT_EQ(QString::fromUtf8(mail.parts[0].content), QStringLiteral("Look & see"));
    EXPECT_EQ(mail.parts[1].content, QByteArray("JPEGDATA"));
}

TEST_F(MailComposeViewControllerTest, CancelAndAFailedSendAreReportedAsSuch) {
    // Cancelling writes nothing and reports Cancelled with an empty error.
    present()->cancelItem()->sendAction();
    testsupport::settle();
    EXPECT_TRUE(testsupport::outboxFiles().isEmpty());

    // An Outbox that cannot be made: nothing can be sent.
    QFile blocker(MailOutbox::folderPath());
    // A plain file placed at the outbox path means the folder cannot be created, so sending has
    // nowhere to write.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).path()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The block shows up before sending, and sending anyway reports Failed with a reason.
    EXPECT_FALSE(MailComposeViewController::canSendMail());
    present()->sendItem()->sendAction();
    testsupport::settle();
    ASSERT_EQ(recorder.results,
              (QList<MailComposeResult>{MailComposeResult::Cancelled, MailComposeResult::Failed}));
    EXPECT_TRUE(recorder.errors[0].isEmpty());
    EXPECT_FALSE(recorder.errors[1].isEmpty());
}

TEST_F(MailComposeViewControllerTest, AnEntryThatIsNotOneAddressIsRefusedWithAMessage) {
    // One string that would parse as the end of one address and the start of another if it were
    // split on the comma.
    const QString smuggled = QStringLiteral("bob@example.org>, <carol@evil.example");
    struct Case {
        const char* name;
        bool fromOpener;  // given by the opener, or typed
    };
    for (const Case c : {Case{"typed", false}, Case{"from the opener", true}}) {
        SCOPED_TRACE(c.name);
        // The recorder is shared across cases, so it is cleared before each one.
        recorder.results.clear();
        MailComposeViewController* composer = present();
        if (c.fromOpener) {
            // Recipients given in code are checked at send time just like text typed into the
            // field.
            composer->setToRecipients({smuggled});
        } else {
            composer->toField()->setText(smuggled);
        }
        composer->sendItem()->sendAction();
        testsupport::settle();

        platform::AlertView* alert = testsupport::visibleAlert();
        ASSERT_NE(alert, nullptr) << "the user is told";
        EXPECT_TRUE(alert->message().contains(QStringLiteral("bob@example.org>")))
            << alert->message().toStdString();
        // Answers the alert with its first button. Nothing is sent, and the composer stays open
        // for the corrected address.
        ASSERT_TRUE(testsupport::answerAlert(0));
        testsupport::settle();
        EXPECT_TRUE(recorder.results.isEmpty()) << "the composer stays open";
        EXPECT_TRUE(testsupport::outboxFiles().isEmpty());

        composer->toField()->setText(QStringLiteral("bob@example.org"));
        composer->sendItem()->sendAction();
        testsupport::settle();
        ASSERT_EQ(recorder.results, QList<MailComposeResult>{MailComposeResult::Sent});
        const QStringList files = testsupport::outboxFiles();
        ASSERT_FALSE(files.isEmpty());
        EXPECT_EQ(testsupport::readEmlFile(files.last()).header(QStringLiteral("To")),
                  QStringLiteral("bob@example.org"));
        // Removed so that the next case's check for an empty outbox also holds.
        for (const QString& file : files) {
            QFile::remove(file);
        }
    }
}

TEST_F(MailComposeViewControllerTest, AttachmentsAreListedWithoutBidirectionalControls) {
    MailComposeViewController* composer = present();
    // The name holds U+202E, a right-to-left override; the label must show it with the control
    // taken out.
    composer->addAttachmentDataMimeTypeFileName(QByteArray("EXE"),
                                                QStringLiteral("application/octet-stream"),
                                                QStringLiteral("photo\u202egpj.exe"));
    ASSERT_EQ(composer->attachmentLabels().size(), 2);
    EXPECT_TRUE(composer->attachmentLabels()[1]->text().startsWith(QStringLiteral("photogpj.exe")))
        << composer->attachmentLabels()[1]->text().toStdString();
}

// An HTML body is drawn as the text it formats, never as its markup: each line of the drawn body
// is as wide and as tall as that line of its text drawn plainly in the same view; sent unchanged,
// the message carries the HTML as given.
TEST_F(MailComposeViewControllerTest, AnHtmlBodyIsDrawnAsItsTextAndSentAsGiven) {
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<p>I edit my photos with Pelmora. Have a look!</p>",
         "I edit my photos with Pelmora. Have a look!"},
        {"<p>Look &amp; see</p><p>2 &lt; 3</p>", "Look & see\n2 < 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        recorder.results.clear();
        MailComposeViewController* composer = present(QString::fromUtf8(c.html), true);
        platform::TextView* body = composer->bodyView();
        // The body is drawn as the window shows it, then cut into lines of ink.
        const QList<QRect> drawn = textLines(testsupport::drawnIn(window(), body));

        // The text, drawn plainly where the body is.
        auto* plain = new platform::TextView(body->frame());
        plain->setFont(body->font());
        plain->setText(QString::fromUtf8(c.text));
        body->superview()->addSubview(plain);
        // The body is hidden while the plain view is drawn, so the two texts never overlap in the
        // picture.
        body->setHidden(true);
        const QList<QRect> expected = textLines(testsupport::drawnIn(window(), plain));
        body->setHidden(false);
        delete plain;

        ASSERT_EQ(drawn.size(), expected.size());
        for (int i = 0; i < drawn.size(); ++i) {
            // Left edges must match exactly; width and height may differ by one pixel to allow for
            // rendering.
            EXPECT_EQ(drawn[i].left(), expected[i].left()) << "line " << i;
            EXPECT_NEAR(drawn[i].width(), expected[i].width(), 1) << "line " << i;
            EXPECT_NEAR(drawn[i].height(), expected[i].height(), 1) << "line " << i;
        }

        composer->toField()->setText(QStringLiteral("ann@example.org"));
        composer->sendItem()->sendAction();
        testsupport::settle();
        ASSERT_EQ(recorder.results, QList<MailComposeResult>{MailComposeResult::Sent});
        const QStringList files = testsupport::outboxFiles();
        ASSERT_FALSE(files.isEmpty());
        const testsupport::EmlMessage mail = testsupport::readEmlFile(files.last());
        ASSERT_TRUE(mail.valid);
        // The message carries the markup byte for byte and is labelled text/html.
        EXPECT_EQ(QString::fromUtf8(mail.parts[0].content), QString::fromUtf8(c.html));
        EXPECT_TRUE(mail.parts[0]
                        .headers.value(QStringLiteral("content-type"))
                        .startsWith(QStringLiteral("text/html")));
    }
}

}  // namespace
