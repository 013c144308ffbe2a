/*
 * Exercises the chat screen against a real device-link store: history paging with a load-more
 * button, a received message delivered twice, the send bar shown or hidden by whether the peer's
 * entry has a network service, the upload percentage, and the manager opening, marking and closing
 * a chat. Each test starts from the ChatPeerTest fixture, stores messages through D2DLogicService,
 * opens a ChatViewController with openChat or through the manager, and settles the UI before
 * checking rows through cellInfomation. Picture tests start a second device process, link a
 * manager with it and wait on its log or on upload callbacks, which RecordingChat captures. The
 * restart test closes the database connection and reopens the chat with a new manager, so its rows
 * come from stored records only.
 */
#include "d2d/chat/ChatViewController.h"

#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "ChatPeerTest.h"
#include "album/edit/AlbumSelectController.h"
#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/protocol/D2DPeerProcess.h"
#include "d2d/screens/AlbumD2DLinkScreens.h"
#include "d2d/screens/D2DBonjourBrowser.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/services/DeviceFacts.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/widgets/PstActivityIndicator.h"
#include "support/AlbumFixtures.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::localizedString;

namespace {

// Upper bound in milliseconds for every wait on the second device or on an upload's outcome,
// passed to QTest::qWaitFor.
constexpr int kWaitMs = 60000;
// Device ID the fixture records the peer under; storeConversation gives every stored message the
// same ID.
const QString kPeerID = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000PEER");

// The manager the application uses, with the application's screens and a peer browser that is
// only a navigation stack (no discovery runs in these tests).
class StackManager : public AlbumD2DManager {
public:
    // Screens without a stack, enough for tests that push the chat themselves through openChat.
    StackManager() { setScreens(std::make_unique<AlbumD2DLinkScreens>()); }
    // Swaps in screens built around a new browser that the tests use only as a navigation stack
    // for the manager to push the chat onto; the caller still has to show it with showRoot.
    D2DBonjourBrowser* useStack() {
        auto* stack = new D2DBonjourBrowser(QStringLiteral("_http._tcp."),
                                            QStringLiteral("quivra.local."), {}, false, false);
        setScreens(std::make_unique<AlbumD2DLinkScreens>(stack));
        return stack;
    }
};

// Each test gets the fixture's peer under kPeerID and its own StackManager.
class ChatViewControllerTest : public ChatPeerTest {
protected:
    ChatViewControllerTest() : ChatPeerTest(kPeerID) {}
    // The base SetUp must run first: it builds the window and the peer records the tests rely on.
    void SetUp() override {
        ChatPeerTest::SetUp();
        // The album picker, as the application registers it.
        platform::ClassRegistry::registerClass<AlbumSelectController>(
            QStringLiteral("AlbumSelectController"));
    }

    // Stores texts "1".."count", oldest first, from the peer and the user in turn.
    void storeConversation(int count) {
        // For count 3: "1" goes from the peer to the user, "2" from the user to the peer, "3" from
        // the peer again, so odd numbers are always the peer's.
        for (int i = 1; i <= count; ++i) {
            auto message = D2DMessageInfoDO::init();
            message->setMessageText(QString::number(i));
            message->setMessageSender(i % 2 ? peer : self);
            message->setMessageReciever(i % 2 ? self : peer);
            message->setDeviceID(kPeerID);
            // An ASSERT inside a void helper returns only from the helper, so a failed insert
            // stops storing but the calling test goes on.
            ASSERT_TRUE(D2DLogicService().insertMessage(*message));
        }
    }

    // A chat with the peer (the fixture's "Bea" unless another is given) pushed onto a stack
    // shown in the window, as the manager pushes it.
    ChatViewController* openChat(D2DManager* manager,
                                 const std::shared_ptr<D2DNetService>& with = nullptr) {
        // A plain root below the chat puts the chat second on the stack, as a pushed screen.
        auto* stack = showRoot(new platform::NavigationController(new platform::ViewController));
        auto* chat = new ChatViewController;
        chat->setManager(manager);
        // A null argument falls back to the fixture's entry.
        chat->setDService(with ? with : entry);
        stack->pushViewControllerAnimated(chat, false);
        // Lets the push and the history load finish before the caller reads rows.
        testsupport::settle();
        return chat;
    }

    // One photo filed into an album of a fresh album store; null when that failed.
    static std::shared_ptr<AlbumPhotoDO> albumPhoto() {
        // A fresh store each time, so the album holds only the one photo filed here.
        testsupport::resetAlbumStore();
        const auto photos =
            testsupport::fileSamplePhotos(testsupport::createAlbum(QStringLiteral("Trip")), 1);
        // EXPECT rather than ASSERT because ASSERT needs a void function; the null return lets the
        // caller assert instead.
        EXPECT_EQ(photos.size(), 1);
        return photos.isEmpty() ? nullptr : photos.first();
    }

    static QStringList texts(const ChatViewController* chat) {
        QStringList shown;
        for (const auto& info : chat->cellInfomation()) {
            shown.append(info->text);
        }
        return shown;
    }
    // Inclusive on both ends: range(16, 25) gives the ten strings "16" to "25"; it is empty when
    // from is greater than to.
    static QStringList range(int from, int to) {
        QStringList numbers;
        for (int i = from; i <= to; ++i) {
            numbers.append(QString::number(i));
        }
        return numbers;
    }
    // Null once the chat has nothing older to load.
    static platform::BarButtonItem* loadMore(ChatViewController* chat) {
        return chat->navigationItem()->rightBarButtonItem();
    }

    StackManager manager;
};

// With 25 messages the first page is the newest ten, 16 to 25; each press adds the next ten older
// in front (6 to 25), then the last five (1 to 25), and the button goes.
TEST_F(ChatViewControllerTest, HistoryPagesInTensOldestFirstWithLoadMoreUntilAllShown) {
    storeConversation(25);
    ChatViewController* chat = openChat(&manager);
    EXPECT_TRUE(chat->historyLoaded());
    EXPECT_EQ(texts(chat), range(16, 25));
    EXPECT_TRUE(chat->tableView()->indexPathsForVisibleRows().contains(
        platform::IndexPath::indexPathForRowInSection(9, 0)));  // scrolled to the newest
    ASSERT_NE(loadMore(chat), nullptr);
    EXPECT_EQ(loadMore(chat)->title(), localizedString(QStringLiteral("load more")));

    loadMore(chat)->sendAction();
    testsupport::settle();
    EXPECT_EQ(texts(chat), range(6, 25));
    ASSERT_NE(loadMore(chat), nullptr);

    loadMore(chat)->sendAction();
    testsupport::settle();
    EXPECT_EQ(texts(chat), range(1, 25));
    EXPECT_EQ(loadMore(chat), nullptr);
    EXPECT_EQ(chat->tableView()->numberOfRowsInSection(0), 25);

    // Rows alternate between the peer and the user, each with the sender's gender.
    EXPECT_FALSE(chat->cellInfomation().first()->fromSelf);
    // Message "1" is the peer's, and "1" is the sex the fixture gave the peer.
    EXPECT_EQ(chat->cellInfomation().first()->gender, QStringLiteral("1"));
    EXPECT_TRUE(chat->cellInfomation().at(1)->fromSelf);
}

// Ten messages fill a page exactly, yet no button appears, because nothing older is left.
TEST_F(ChatViewControllerTest, AConversationOfExactlyOnePageHasNoLoadMore) {
    storeConversation(10);
    ChatViewController* chat = openChat(&manager);
    EXPECT_EQ(texts(chat), range(1, 10));
    EXPECT_EQ(loadMore(chat), nullptr);
}

// The arrived message is stored without a device ID and handed to the chat twice; it must appear
// once, after the three stored ones.
TEST_F(ChatViewControllerTest, AReceivedMessageThatOpenedTheChatIsListedOnce) {
    storeConversation(3);
    ChatViewController* chat = openChat(&manager);
    auto arrived = D2DMessageInfoDO::init();
    arrived->setMessageText(QStringLiteral("new"));
    arrived->setMessageSender(peer);
    arrived->setMessageReciever(self);
    ASSERT_TRUE(D2DLogicService().insertMessage(*arrived));
    chat->beginProcessRecievedMessage(arrived);
    chat->beginProcessRecievedMessage(arrived);
    EXPECT_EQ(texts(chat), (QStringList{"1", "2", "3", "new"}));
    EXPECT_EQ(chat->tableView()->numberOfRowsInSection(0), 4);
}

// The fixture's entry has no network service, which is what makes the peer count as offline here.
TEST_F(ChatViewControllerTest, ThePeerOfflineHidesTheBarAndSendingOnlyAlerts) {
    ChatViewController* chat = openChat(&manager);
    EXPECT_TRUE(chat->sendBarView()->isHidden());
    EXPECT_TRUE(chat->sendButton()->isHidden());
    // The table takes the chat's whole height (below the navigation bar).
    const qreal height = chat->view()->bounds().height();
    EXPECT_GT(height, 400);
    // With no bar, the table spans the full width of 320 and the chat's whole height.
    EXPECT_EQ(chat->tableView()->frame(), QRectF(0, 0, 320, height));

    // Sending while offline raises an alert instead of opening the picker.
    chat->sendImage();
    testsupport::settle();
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), localizedString(QStringLiteral("user_is_offline_detail")));
    EXPECT_TRUE(testsupport::answerAlert(0));
    testsupport::settle();
    // Both null once the alert is answered: no picker was made or presented.
    EXPECT_EQ(chat->picker(), nullptr);
    EXPECT_EQ(chat->presentedViewController(), nullptr);
}

TEST_F(ChatViewControllerTest, AnOnlinePeerGetsTheSendBarAndItsPickerCanBeCancelled) {
    // Giving the entry a network service is what makes the peer count as online.
    entry->setNetService(std::make_shared<platform::NetService>(
        QStringLiteral("quivra.local."), QStringLiteral("_http._tcp."), QStringLiteral("bea")));
    ChatViewController* chat = openChat(&manager);
    EXPECT_FALSE(chat->sendBarView()->isHidden());
    ASSERT_FALSE(chat->sendButton()->isHidden());
    const qreal bar = chat->sendBarView()->frame().height();
    EXPECT_GT(bar, 0);
    const qreal height = chat->view()->bounds().height();
    // The table ends where the bar begins: for a height of 500 and a bar of 44, the table is
    // 0,0,320,456 and the bar's bottom is 500.
    EXPECT_EQ(chat->tableView()->frame(), QRectF(0, 0, 320, height - bar));
    EXPECT_EQ(chat->sendBarView()->frame().bottom(), height);
    EXPECT_LE(chat->sendButton()->frame().bottom(), height);
    EXPECT_EQ(chat->sendButton()->currentTitle(), localizedString(QStringLiteral("Send Image")));

    testsupport::tap(chat->sendButton());
    testsupport::settle();
    ASSERT_NE(chat->picker(), nullptr);
    platform::BarButtonItem* cancel =
        chat->picker()->topViewController()->navigationItem()->rightBarButtonItem();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->title(), localizedString(QStringLiteral("cancel")));
    cancel->sendAction();
    testsupport::settle();
    EXPECT_EQ(chat->picker(), nullptr);
    // Empty because nothing was stored and nothing was sent.
    EXPECT_TRUE(chat->cellInfomation().isEmpty());  // nothing was sent
}

// The cases check rounding down (999 of 1000 gives 99), capping (1500 of 1000 gives 100), zero for
// a total of 0 or below and for negative bytes, and 2^40 of 3·2^40 giving 33 without overflow.
TEST_F(ChatViewControllerTest, UploadPercentIsWholeCappedAndZeroWithoutATotal) {
    const struct {
        qint64 bytes;
        qint64 total;
        int percent;
    } cases[] = {
        {0, 1000, 0}, {1, 1000, 0}, {999, 1000, 99}, {1000, 1000, 100}, {1500, 1000, 100},
        {0, 0, 0},    {4096, 0, 0}, {-5, 1000, 0},   {500, -1, 0},      {1LL << 40, 3LL << 40, 33},
    };
    for (const auto& c : cases) {
        // Labels each case in failure output, since one loop runs them all.
        SCOPED_TRACE(QStringLiteral("%1 of %2").arg(c.bytes).arg(c.total).toStdString());
        EXPECT_EQ(ChatViewController::uploadPercent(c.bytes, c.total), c.percent);
    }
}

// The manager pushes the chat onto the browser stack over a placeholder root, which must be in
// place before showRoot.
TEST_F(ChatViewControllerTest, TheManagerOpensTheChatMarksRefusalsAndPopsItOnClose) {
    D2DBonjourBrowser* stack = manager.useStack();
    stack->pushViewControllerAnimated(new platform::ViewController, false);
    showRoot(stack);
    // Two stored messages plus one the user sent give three rows, the sent one last.
    storeConversation(2);
    auto sent = D2DMessageInfoDO::init();
    sent->setMessageText(QStringLiteral("are you there"));
    sent->setMessageSender(self);
    sent->setMessageReciever(peer);
    ASSERT_TRUE(D2DLogicService().insertMessage(*sent));

    // The chat is titled with the peer's user name from the fixture.
    manager.beginSendMessageView(entry);
    testsupport::settle();
    auto* chat = qobject_cast<ChatViewController*>(stack->topViewController());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->title(), QStringLiteral("Bea"));
    ASSERT_EQ(texts(chat), (QStringList{"1", "2", "are you there"}));

    // The peer answered busy (or refused): the bubble says so.
    ASSERT_NE(manager.sendMessageController(), nullptr);
    // Marks by message ID, so only the third row changes and the first stays delivered.
    manager.sendMessageController()->messageNotDelivered(sent->MessageID());
    testsupport::settle();
    EXPECT_TRUE(chat->cellInfomation().last()->notDelivered);
    EXPECT_FALSE(chat->cellInfomation().first()->notDelivered);
    auto* row = chat->tableView()->cellForRowAtIndexPath(
        platform::IndexPath::indexPathForRowInSection(2, 0));
    ASSERT_NE(row, nullptr);
    // The bubble is found in the cell's content view under tag 30000, as drawnNewestPicture also
    // does.
    auto* bubble = qobject_cast<BubbleCellView*>(row->contentView()->viewWithTag(30000));
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->statusLabel()->isHidden());
    EXPECT_EQ(bubble->statusLabel()->text(), localizedString(QStringLiteral("not delivered")));

    // Ending pops the chat, leaving only the placeholder, and clears the manager's busy state.
    manager.endSendMessageView();
    testsupport::settle();
    EXPECT_EQ(stack->viewControllers().size(), 1);
    EXPECT_FALSE(manager.isSendingBusy());
}

// Popping the chat straight off the stack, without endSendMessageView, must also clear the
// manager's busy state and its chat.
TEST_F(ChatViewControllerTest, BackOffTheStackEndsTheManagersChat) {
    D2DBonjourBrowser* stack = manager.useStack();
    stack->pushViewControllerAnimated(new platform::ViewController, false);
    showRoot(stack);
    manager.beginSendMessageView(entry);
    testsupport::settle();
    ASSERT_TRUE(manager.isSendingBusy());
    ASSERT_NE(qobject_cast<ChatViewController*>(stack->topViewController()), nullptr);
    stack->popViewControllerAnimated(false);
    testsupport::settle();
    EXPECT_FALSE(manager.isSendingBusy());
    EXPECT_EQ(manager.sendMessageController(), nullptr);
}

// The chat as the user sees it while a picture goes out: every reported byte count with the
// percentage the activity display showed for it.
class RecordingChat : public ChatViewController {
public:
    // Reads the display after the base method has run so it holds that report's text; with no
    // display or label an empty string is recorded, which then fails the list comparison.
    void picUploadByteWithTotalFromMessageFromPicInfo(qint64 bytes, qint64 total,
                                                      const Message& message,
                                                      const Picture& picture) override {
        ChatViewController::picUploadByteWithTotalFromMessageFromPicInfo(bytes, total, message,
                                                                         picture);
        PstActivityIndicator* display = PstActivityIndicator::existingIndicator();
        shown.append(display && display->subMessageLabel() ? display->subMessageLabel()->text()
                                                           : QString());
        // Formatted as "42%" from the same uploadPercent, so equal lists mean every report showed
        // its own percentage.
        expected.append(QStringLiteral("%1%").arg(uploadPercent(bytes, total)));
    }
    void picUploadFinishedFromMessage(const Picture& picture, const Message& message) override {
        ChatViewController::picUploadFinishedFromMessage(picture, message);
        // Polled by the test's qWaitFor together with failed.
        finished = true;
    }
    void picUploadFailedFromMessageWithError(const Picture& picture, const Message& message,
                                             const QString& error) override {
        ChatViewController::picUploadFailedFromMessageWithError(picture, message, error);
        // Non-empty only after a failure; the test reads an empty string as no failure.
        failed = error;
    }
    QStringList shown;
    QStringList expected;
    bool finished = false;
    QString failed;
};

// A send that cannot start (the peer went away between the picker and the choice) reaches the
// chat: the overlay goes, the user is told, and no bubble stands for a message never sent.
TEST_F(ChatViewControllerTest, APictureThatCannotBeSentLeavesNoOverlayAndIsTold) {
    // The photo is filed before the chat opens, so the chat shows no picture rows.
    const auto photo = albumPhoto();
    ASSERT_NE(photo, nullptr);
    entry->setNetService(std::make_shared<platform::NetService>(
        QStringLiteral("quivra.local."), QStringLiteral("_http._tcp."), QStringLiteral("bea")));
    ChatViewController* chat = openChat(&manager);
    ASSERT_FALSE(chat->sendButton()->isHidden());
    // The chat opened online and shows its send button, but the send starts with the entry
    // offline.
    entry->setNetService(nullptr);  // gone off line
    chat->photoSelected(photo);
    testsupport::settle();
    PstActivityIndicator* indicator = PstActivityIndicator::existingIndicator();
    // The overlay counts as gone if it was never made, was removed from its parent, or is fully
    // transparent.
    EXPECT_TRUE(!indicator || !indicator->superview() || indicator->alpha() == 0);
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), localizedString(QStringLiteral("Transfer failed")));
    EXPECT_TRUE(testsupport::answerAlert(0));
    // Passes when there are no rows; any row that exists must be marked not delivered.
    for (const auto& info : chat->cellInfomation()) {
        EXPECT_TRUE(info->notDelivered);
    }
}

TEST_F(ChatViewControllerTest, APictureGoesToASecondDeviceWithProgressAndShowsAtOnce) {
    // A second device in its own process; ready() confirms it started.
    D2DPeerProcess device;
    ASSERT_TRUE(device.ready());
    const auto photo = albumPhoto();
    ASSERT_NE(photo, nullptr);

    AlbumD2DManager link;
    // Pairs the manager with the device; confirmedEntry then gives the entry the chat sends to.
    ASSERT_TRUE(device.linkWith(link));

    auto* stack = showRoot(new platform::NavigationController(new platform::ViewController));
    auto* chat = new RecordingChat;
    chat->setManager(&link);
    chat->setDService(link.confirmedEntry(device.deviceID));
    stack->pushViewControllerAnimated(chat, false);
    testsupport::settle();
    ASSERT_FALSE(chat->sendButton()->isHidden());

    // The bubble must exist right after the call, before any settle or upload progress.
    chat->photoSelected(photo);
    // Shown as the newest bubble before the upload ended.
    ASSERT_EQ(chat->cellInfomation().size(), 1);
    EXPECT_TRUE(chat->cellInfomation().last()->fromSelf);
    EXPECT_EQ(chat->cellInfomation().last()->numberOfImagesToReceive, 1);
    EXPECT_FALSE(chat->finished);

    // Waits for the device's log line starting "RECEIVED 1 "; on an empty result every line it
    // logged is printed.
    const QString received = device.waitForServing(QStringLiteral("RECEIVED 1 "));
    ASSERT_FALSE(received.isEmpty()) << device.seen.join(QLatin1Char('\n')).toStdString();
    // section(' ', 2, 2) takes the third field: in "RECEIVED 1 X …" that is X, the sender's ID,
    // which must be this device's.
    EXPECT_EQ(received.section(QLatin1Char(' '), 2, 2), platform::DeviceFacts::uniqueIdentifier());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return chat->finished || !chat->failed.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(chat->failed.isEmpty()) << chat->failed.toStdString();
    ASSERT_FALSE(chat->shown.isEmpty());
    EXPECT_EQ(chat->shown, chat->expected);
    // The last report must read 100%; the whole series is printed if it does not.
    EXPECT_EQ(chat->shown.last(), QStringLiteral("100%"))
        << chat->shown.join(QLatin1Char(' ')).toStdString();
}

// The picture square of the newest bubble as drawn once its icon load ended.
QImage drawnNewestPicture(ChatViewController* chat) {
    // Returns a null image when there are no rows, the cell is not loaded, it holds no bubble, or
    // the first picture view is hidden.
    const int rows = chat->tableView()->numberOfRowsInSection(0);
    if (rows == 0) {
        return {};
    }
    platform::TableViewCell* row = chat->tableView()->cellForRowAtIndexPath(
        platform::IndexPath::indexPathForRowInSection(rows - 1, 0));
    auto* bubble =
        row ? qobject_cast<BubbleCellView*>(row->contentView()->viewWithTag(30000)) : nullptr;
    if (!bubble || bubble->imageViews().first()->isHidden()) {
        return {};
    }
    // Waits for pending render operations, then settles so their results reach the view before it
    // is drawn.
    if (bubble->renderOperations()) {
        bubble->renderOperations()->waitForDone();
    }
    testsupport::settle();
    return bubble->imageViews().first()->renderImage();
}

// Whether a drawn square shows the sample photo of that colour: its colour in the top left
// quarter, dark grey in the bottom right.
bool showsSamplePhoto(const QImage& square, const QColor& colour) {
    if (square.isNull()) {
        return false;
    }
    // Channels count as near when each differs by less than 40.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    };
    // Samples at a quarter and at three quarters of the width and height.
    return near(square.pixelColor(square.width() / 4, square.height() / 4), colour) &&
           near(square.pixelColor(square.width() * 3 / 4, square.height() * 3 / 4),
                QColor(Qt::darkGray));
}

// A picture sent from an album and taken by the peer keeps showing what was sent: in the chat
// it was sent from, and in the history read back by a new run (a new manager, the database read
// again), where the row is made from the stored records alone.
TEST_F(ChatViewControllerTest, ASentPictureShowsItsIconAgainAfterARestart) {
    D2DPeerProcess device;
    ASSERT_TRUE(device.ready());
    const auto photo = albumPhoto();
    ASSERT_NE(photo, nullptr);
    const QColor colour = QColor::fromHsv(0, 200, 220);  // the first sample photo's

    auto link = std::make_unique<AlbumD2DManager>();
    ASSERT_TRUE(device.linkWith(*link));
    QList<int> verdicts;
    // The manager is the connection's context, so the lambda is disconnected when the manager is
    // destroyed.
    QObject::connect(link.get(), &D2DManager::verdictArrived, link.get(),
                     [&](qint32, int status) { verdicts.append(status); });
    ChatViewController* chat = openChat(link.get(), link->confirmedEntry(device.deviceID));
    chat->photoSelected(photo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !verdicts.isEmpty(); }, kWaitMs))
        << device.seen.join(QLatin1Char('\n')).toStdString();
    // Exactly one verdict, and it is acceptance.
    ASSERT_EQ(verdicts, QList<int>{D2DManager::kStatusAccepted});
    // Redraws the rows after the verdict so the newest bubble is drawn anew.
    chat->tableView()->reloadData();
    EXPECT_TRUE(showsSamplePhoto(drawnNewestPicture(chat), colour))
        << "in the chat it was sent from";

    // A new run: the chat, the manager and the database connection go; the peer is now met from
    // the history.
    chat->navigationController()->popViewControllerAnimated(false);
    testsupport::settle();
    link.reset();
    D2DSqliteWrapper::getInstense().close();
    AlbumD2DManager again;
    // Points the fixture's entry at the peer record read back from the database.
    entry->setUserInfo(D2DLogicService().getUserInfoByDeviceID(device.deviceID));
    ASSERT_NE(entry->userInfo(), nullptr);
    chat = openChat(&again);
    // Only the picture message exists for this peer, so the history has one row, sent by the user.
    ASSERT_EQ(chat->cellInfomation().size(), 1);
    EXPECT_TRUE(chat->cellInfomation().first()->fromSelf);
    EXPECT_TRUE(showsSamplePhoto(drawnNewestPicture(chat), colour)) << "after the restart";
}

}  // namespace
