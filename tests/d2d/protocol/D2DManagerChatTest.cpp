// The manager's one open chat: opening another closes the one open first, as Back would, and a
// manager that goes lets go of its chat and its screens first and quietly, while it is still whole
// (its server still serving), so no screen reaches back into a manager that is half gone.
#include <gtest/gtest.h>

#include <memory>

#include "d2d/protocol/D2DLinkScreens.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/server/D2DServer.h"
#include "support/PlatformTest.h"

namespace {

// A chat that writes down what happens to it: "<name> closed", and when it goes "<name> gone"
// with whether the manager's server still served then.
class WatchedChat : public D2DChatScreen {
public:
    WatchedChat(D2DManager& manager, std::shared_ptr<D2DNetService> entry, QString name,
                QStringList& events)
        : m_manager(manager),
          m_entry(std::move(entry)),
          m_name(std::move(name)),
          m_events(events) {}
    ~WatchedChat() override {
        const bool served = m_manager.makeServer()->isRunning();
        m_events.append(m_name + (served ? QStringLiteral(" gone, server serving")
                                         : QStringLiteral(" gone, server stopped")));
    }
    std::shared_ptr<D2DNetService> dService() const override { return m_entry; }
    void closeChat() override { m_events.append(m_name + QStringLiteral(" closed")); }

private:
    D2DManager& m_manager;
    std::shared_ptr<D2DNetService> m_entry;
    QString m_name;
    QStringList& m_events;
};

// Screens that write down when they go, with whether the manager's server still served then.
class WatchedScreens : public D2DLinkScreens {
public:
    WatchedScreens(D2DManager& manager, QStringList& events)
        : m_manager(manager), m_events(events) {}
    ~WatchedScreens() override {
        const bool served = m_manager.makeServer()->isRunning();
        m_events.append(served ? QStringLiteral("screens gone, server serving")
                               : QStringLiteral("screens gone, server stopped"));
    }
    std::unique_ptr<D2DChatScreen> openChat(D2DManager&,
                                            const std::shared_ptr<D2DNetService>&) override {
        return nullptr;
    }
    void askToAcceptMessage(const QString&, std::function<void(bool)>) override {}
    void showActivity(const QString&) override {}
    void hideActivity() override {}

private:
    D2DManager& m_manager;
    QStringList& m_events;
};

class ChatManager : public D2DManager {
public:
    explicit ChatManager(QStringList& events) : m_events(events) { setLoopbackOnly(true); }
    std::unique_ptr<D2DChatScreen> makeChatScreen(
        const std::shared_ptr<D2DNetService>& entry) override {
        return std::make_unique<WatchedChat>(*this, entry, QStringLiteral("chat %1").arg(++m_made),
                                             m_events);
    }

private:
    QStringList& m_events;
    int m_made = 0;
};

class D2DManagerChatTest : public testsupport::PlatformTest {};

TEST_F(D2DManagerChatTest, OpeningAChatClosesTheOneOpenFirst) {
    QStringList events;
    auto manager = std::make_unique<ChatManager>(events);
    ASSERT_TRUE(manager->startServer());
    manager->beginSendMessageView(std::make_shared<D2DNetService>());
    manager->beginSendMessageView(std::make_shared<D2DNetService>());
    EXPECT_EQ(events, QStringList({QStringLiteral("chat 1 closed"),
                                   QStringLiteral("chat 1 gone, server serving")}));
    ASSERT_NE(manager->sendMessageController(), nullptr);
    manager.reset();
}

TEST_F(D2DManagerChatTest, AManagerThatGoesLetsGoOfItsChatAndScreensFirstAndQuietly) {
    QStringList events;
    auto manager = std::make_unique<ChatManager>(events);
    ASSERT_TRUE(manager->startServer());
    manager->setScreens(std::make_unique<WatchedScreens>(*manager, events));
    manager->beginSendMessageView(std::make_shared<D2DNetService>());
    manager.reset();
    EXPECT_EQ(events, QStringList({QStringLiteral("chat 1 gone, server serving"),
                                   QStringLiteral("screens gone, server serving")}));
}

}  // namespace
