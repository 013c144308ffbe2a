// The application's side of what the device link shows: chats pushed onto the peer browser's
// stack (ChatViewController; with no stack, or once it is gone, a chat is made but shown
// nowhere), the Yes/No alert about a message from a new peer, and the application's loading
// overlay while a picture arrives. Main thread only.
#pragma once

#include <QPointer>

#include "d2d/protocol/D2DLinkScreens.h"
#include "platform/ui/NavigationController.h"

class AlbumD2DLinkScreens : public D2DLinkScreens {
public:
    explicit AlbumD2DLinkScreens(platform::NavigationController* stack = nullptr)
        : m_stack(stack) {}

    std::unique_ptr<D2DChatScreen> openChat(D2DManager& manager,
                                            const std::shared_ptr<D2DNetService>& entry) override;
    void askToAcceptMessage(const QString& peerName,
                            std::function<void(bool accepted)> answer) override;
    void showActivity(const QString& text) override;
    void hideActivity() override;

private:
    QPointer<platform::NavigationController> m_stack;
};
