/*
 * Tests CallFromUrlUtil, the static front to a shared CallFromUrlService that holds the hand-over
 * state. That state is whether another app called, the caller's scheme, the editor on display, the
 * picture on the clipboard, and the hand-over folders under the sandbox's documents path. An
 * answer closes the editor and everything it presents, returns the state to idle, and only then
 * opens a URL built from the caller's scheme and the answer type. The fixture catches that URL
 * with a scheme handler. The service, the clipboard and the handler are process-wide, so SetUp and
 * TearDown reset them around every test.
 */
#include "shell/handover/CallFromUrlUtil.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Window.h"
#include "shell/handover/CallFromUrlService.h"
#include "support/ControllerHelpers.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::Application;
using testsupport::RecordingController;

namespace {

// Only this scheme has a handler. Answers to any other scheme reach no one.
constexpr char kCallerScheme[] = "callerapp";

// Joins a relative path onto the sandbox documents folder, to build the paths the tests expect.
QString documents(const QString& relative) {
    return QDir(platform::Sandbox::documentsPath()).filePath(relative);
}

// Idle hand-over state and an empty pasteboard around every test; the calling application is a
// scheme handler that records what it was sent and whether the state was idle by then.
class CallFromUrlUtilTest : public testsupport::UiTest {
protected:
    // The state is closed first, so a test never starts inside a hand-over left by another.
    void SetUp() override {
        UiTest::SetUp();
        CallFromUrlUtil::closeDisplayedCalledController();
        QGuiApplication::clipboard()->clear();
        Application::sharedApplication().registerSchemeHandler(
            kCallerScheme, [this](const QUrl& url) {
                // Records the URL and checks whether the state was already idle at the moment it
                // was opened. That ordering is what the answer test asserts.
                answers.append(url);
                idleWhenAnswered = !CallFromUrlUtil::isCalledFromOtherApp() &&
                                   CallFromUrlUtil::getCalledAppUrl().isEmpty();
                return true;
            });
        // The root and every editor log their lifecycle events into the shared `log`, in order.
        root = new RecordingController("root", &log);
        window()->setRootViewController(root);
    }
    // The editor is closed before the handler is unregistered and the root is deleted. Deleting
    // through the QPointer's data() does nothing if the root is already gone.
    void TearDown() override {
        CallFromUrlUtil::closeDisplayedCalledController();
        Application::sharedApplication().unregisterSchemeHandler(kCallerScheme);
        QGuiApplication::clipboard()->clear();
        delete root.data();
        UiTest::TearDown();
    }

    // Starts serving an edit for `scheme` with an editor presented over the root screen.
    QPointer<RecordingController> startServing(const QString& scheme) {
        CallFromUrlUtil::setCalledFromisCalledFromOtherApp(true);
        CallFromUrlUtil::setCalledAppUrl(scheme);
        QPointer<RecordingController> editor = new RecordingController("editor", &log);
        root->presentModalViewControllerAnimated(editor, false);
        CallFromUrlUtil::setCalledDisplayedController(editor);
        return editor;
    }

    static QImage picture(QRgb color) {
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        return image;
    }

    QStringList log;
    QPointer<RecordingController> root;
    QList<QUrl> answers;
    bool idleWhenAnswered = false;
};

// The flag and scheme set through the util must read back unchanged through the service, which
// shows both share one instance.
TEST_F(CallFromUrlUtilTest, FlagAndReturnSchemeAreKeptUntilTheAnswer) {
    EXPECT_FALSE(CallFromUrlUtil::isCalledFromOtherApp());
    EXPECT_TRUE(CallFromUrlUtil::getCalledAppUrl().isEmpty());
    CallFromUrlUtil::setCalledFromisCalledFromOtherApp(true);
    CallFromUrlUtil::setCalledAppUrl(kCallerScheme);
    EXPECT_TRUE(CallFromUrlUtil::isCalledFromOtherApp());
    EXPECT_EQ(CallFromUrlUtil::getCalledAppUrl(), kCallerScheme);
    EXPECT_TRUE(CallFromUrlService::sharedManager().isCalledFromOtherApp()) << "one instance";
    // Builds the answer URL without opening it, so the state is untouched.
    EXPECT_EQ(CallFromUrlUtil::answerUrlWithType(CallFromUrlUtil::kSaveType),
              QUrl("callerapp:DornvaleNew:SAVE"));
}

TEST_F(CallFromUrlUtilTest, AnswerClosesTheEditorReturnsToIdleThenOpensTheCaller) {
    // Two cases reach the handler. The other two must still close the editor and return to idle,
    // but open no URL and log that they cannot answer.
    const struct {
        QString scheme;
        QString type;
        bool opened;
    } cases[] = {
        {kCallerScheme, CallFromUrlUtil::kSaveType, true},
        {kCallerScheme, CallFromUrlUtil::kCancelType, true},
        // Nobody answers to this scheme, and an empty one forms no URL: the editor still closes.
        {QStringLiteral("unknownapp"), CallFromUrlUtil::kSaveType, false},
        {QString(), CallFromUrlUtil::kCancelType, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.scheme + ":" + c.type).toStdString());
        answers.clear();
        idleWhenAnswered = false;
        // Counted beforehand, because earlier cases and tests add to the same list of opened URLs.
        const qsizetype openedBefore = Application::sharedApplication().openedURLs().size();
        QPointer<RecordingController> editor = startServing(c.scheme);
        ASSERT_EQ(root->presentedViewController(), editor);

        LogCapture logged;
        // Answered with no picture: only the closing and the URL are checked here.
        CallFromUrlUtil::goBackToCalledAppWithImageWithType(QImage(), c.type);
        // Settled so the dismissal has finished before the editor's pointer is checked.
        testsupport::settle();

        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_TRUE(editor.isNull());
        EXPECT_FALSE(CallFromUrlUtil::isCalledFromOtherApp());
        EXPECT_TRUE(CallFromUrlUtil::getCalledAppUrl().isEmpty());
        EXPECT_EQ(CallFromUrlService::sharedManager().displayedController(), nullptr);
        if (c.opened) {
            EXPECT_EQ(answers, QList<QUrl>{QUrl("callerapp:DornvaleNew:" + c.type)});
            EXPECT_TRUE(idleWhenAnswered) << "idle before the caller's URL is opened";
        } else {
            EXPECT_EQ(Application::sharedApplication().openedURLs().size(), openedBefore);
            EXPECT_TRUE(logged.contains("cannot answer"));
        }
    }
}

TEST_F(CallFromUrlUtilTest, SaveAnswersWithThePictureAndCancelLeavesTheCallersPicture) {
    const QImage handedOver = picture(qRgb(200, 10, 10));
    // The caller's picture is put on the pasteboard first, as a calling app would leave it.
    CallFromUrlUtil::saveOperationImage(handedOver);

    startServing(kCallerScheme);
    CallFromUrlUtil::goBackToCalledAppWithImageWithType(QImage(), CallFromUrlUtil::kCancelType);
    // Cancel leaves the caller's picture in place; only one pixel is compared, because the two
    // colours already differ there.
    EXPECT_EQ(CallFromUrlUtil::getOperationImage().pixel(0, 0), handedOver.pixel(0, 0));

    const QImage edited = picture(qRgb(10, 200, 10));
    startServing(kCallerScheme);
    CallFromUrlUtil::goBackToCalledAppWithImageWithType(edited, CallFromUrlUtil::kSaveType);
    EXPECT_EQ(CallFromUrlUtil::getOperationImage().pixel(0, 0), edited.pixel(0, 0));
    // Save puts the edited picture on the pasteboard and answers the caller with the save type.
    EXPECT_EQ(answers.last(), QUrl("callerapp:DornvaleNew:SAVE"));
}

TEST_F(CallFromUrlUtilTest, PasteboardCarriesThePictureInAndOut) {
    // SetUp cleared the clipboard, so the read gives a null image.
    EXPECT_TRUE(CallFromUrlUtil::getOperationImage().isNull()) << "empty pasteboard";

    QImage image = picture(qRgb(0, 0, 255));
    // One differently coloured pixel at x 3, y 2, so the round trip must keep position and colour,
    // not just the fill.
    image.setPixel(3, 2, qRgb(255, 128, 0));
    CallFromUrlUtil::saveOperationImage(image);
    const QImage out = CallFromUrlUtil::getOperationImage();
    ASSERT_EQ(out.size(), image.size());
    EXPECT_EQ(out.pixel(3, 2), qRgb(255, 128, 0));
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 255));

    // No picture replaces nothing: the caller's picture stays.
    LogCapture logged;
    // A null picture leaves the pasteboard as it was and only writes a log line.
    CallFromUrlUtil::saveOperationImage(QImage());
    EXPECT_EQ(CallFromUrlUtil::getOperationImage().pixel(3, 2), qRgb(255, 128, 0));
    EXPECT_TRUE(logged.contains("no picture"));
}

TEST_F(CallFromUrlUtilTest, DismissingAChildClosesEverythingItPresentsInnermostFirst) {
    QPointer<RecordingController> first = new RecordingController("first", &log);
    QPointer<RecordingController> second = new RecordingController("second", &log);
    root->presentModalViewControllerAnimated(first, false);
    first->presentModalViewControllerAnimated(second, false);
    // Cleared so that only events caused by the dismissal are in the log.
    log.clear();

    CallFromUrlUtil::dismissChildModalController(root->presentedViewController());
    testsupport::settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    ASSERT_FALSE(log.isEmpty());
    // The first event is the inner controller disappearing, so the innermost presented controller
    // is closed before its parent.
    EXPECT_EQ(log.first(), "second.willDisappear");

    // With nothing presented, the call must return without effect.
    CallFromUrlUtil::dismissChildModalController(nullptr);  // nothing open: nothing happens
}

TEST_F(CallFromUrlUtilTest, HandOverFoldersAreMadeWhenMissingAndNeverEmptied) {
    // Looking up a temp path also creates its folder, as the isDir check that follows confirms.
    const QString temp = CallFromUrlUtil::getTempFilePath("modify.jpg");
    EXPECT_EQ(temp, documents("CallFromOthersTemp/modify.jpg"));
    EXPECT_TRUE(QFileInfo(documents("CallFromOthersTemp")).isDir());

    const QString undo =
        CallFromUrlUtil::getFilePathAndFileName(CallFromUrlUtil::kUndoRedoFolder, "step1.png");
    EXPECT_EQ(undo, documents("CalledUrlUndoRedo/step1.png"));
    EXPECT_TRUE(QFileInfo(documents("CalledUrlUndoRedo")).isDir());
    EXPECT_EQ(CallFromUrlUtil::dataFilePath("a/b.txt"), documents("a/b.txt"));

    // A file left by the last hand-over survives the next lookup.
    QFile left(temp);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("kept");
    left.close();
    CallFromUrlUtil::getTempFilePath("icon.jpg");
    EXPECT_TRUE(QFileInfo::exists(temp));

    // Something other than a folder at the path is left alone.
    QFile blocker(documents("NotAFolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CallFromUrlUtil::createFolderIfNeeded("NotAFolder");
    EXPECT_TRUE(QFileInfo(documents("NotAFolder")).isFile());
}

}  // namespace
