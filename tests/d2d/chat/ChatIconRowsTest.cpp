// Received picture messages wait for their icons at the row that shows them: when an older page
// loads above, each waiting row moves down with its message, so a late icon reaches its bubble.
#include <QTest>

#include <gtest/gtest.h>

#include "ChatPeerTest.h"
#include "d2d/chat/CellInfo.h"
#include "d2d/chat/ChatViewController.h"
#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/widgets/PstActivityIndicator.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

const QString kPeerID = QStringLiteral("0A1B2C3D-0000-4000-8000-0000000ICONS");

class ChatIconRowsTest : public ChatPeerTest {
protected:
    ChatIconRowsTest() : ChatPeerTest(kPeerID) {}

    // A stored message from the peer: a text, or `pictures` pictures.
    std::shared_ptr<D2DMessageInfoDO> storeFromPeer(const QString& text, int pictures = 0) {
        auto message = D2DMessageInfoDO::init();
        message->setMessageText(text);
        message->setMessageType(pictures > 0 ? 1 : 0);
        message->setMessageSender(peer);
        message->setMessageReciever(self);
        message->setDeviceID(kPeerID);
        for (int i = 0; i < pictures; ++i) {
            auto picture = D2DPicInfoDO::init();
            picture->setRecievedPicID(i + 1);
            message->addPic(picture);
        }
        EXPECT_TRUE(D2DLogicService().insertMessage(*message));
        return message;
    }
    ChatViewController* openChat() {
        auto* stack = showRoot(new platform::NavigationController(new platform::ViewController));
        auto* chat = new ChatViewController;
        chat->setManager(&manager);
        chat->setDService(entry);
        stack->pushViewControllerAnimated(chat, false);
        testsupport::settle();
        return chat;
    }
    // The row that shows the message now.
    static int rowShowing(const ChatViewController* chat, qint32 messageID) {
        const auto& rows = chat->cellInfomation();
        for (int row = 0; row < rows.size(); ++row) {
            if (rows.at(row)->messageID == messageID) {
                return row;
            }
        }
        return -1;
    }
    static void expectWaitingRowsShowTheirMessages(const ChatViewController* chat) {
        for (auto it = chat->messagesGoingToUpdate().cbegin();
             it != chat->messagesGoingToUpdate().cend(); ++it) {
            EXPECT_EQ(it.value(), rowShowing(chat, it.key())) << "message " << it.key();
        }
    }

    AlbumD2DManager manager;
};

TEST_F(ChatIconRowsTest, WaitingRowsMoveDownWhenOlderPagesLoadAbove) {
    for (int i = 1; i <= 15; ++i) {
        storeFromPeer(QString::number(i));
    }
    ChatViewController* chat = openChat();
    ASSERT_EQ(chat->cellInfomation().size(), 10);  // the ten newest, 6 to 15

    // Two picture messages arrive while the chat is open; their icons are not made yet.
    const auto first = storeFromPeer(QStringLiteral("pictures"), 2);
    chat->beginProcessRecievedMessage(first);
    const auto second = storeFromPeer(QStringLiteral("more pictures"), 1);
    chat->beginProcessRecievedMessage(second);
    ASSERT_EQ(chat->messagesGoingToUpdate().size(), 2);
    EXPECT_EQ(chat->messagesGoingToUpdate().value(first->MessageID()), 10);
    EXPECT_EQ(chat->messagesGoingToUpdate().value(second->MessageID()), 11);

    // The older page (messages 1 to 5, as rows skip the twelve shown) goes above them.
    platform::BarButtonItem* more = chat->navigationItem()->rightBarButtonItem();
    ASSERT_NE(more, nullptr);
    more->sendAction();
    testsupport::settle();
    ASSERT_EQ(chat->cellInfomation().size(), 17);
    EXPECT_EQ(chat->cellInfomation().first()->text, QStringLiteral("1"));
    EXPECT_EQ(chat->messagesGoingToUpdate().value(first->MessageID()), 15);
    EXPECT_EQ(chat->messagesGoingToUpdate().value(second->MessageID()), 16);
    expectWaitingRowsShowTheirMessages(chat);
    EXPECT_EQ(chat->tableView()->numberOfRowsInSection(0), 17);
}

}  // namespace
