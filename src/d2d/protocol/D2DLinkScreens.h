// What the device link shows the user, as the protocol side sees it: the chat with a peer, the
// question whether to take a message from a peer never chatted with, and the blocking activity
// display while a picture arrives. The device-link screens implement it; a manager without one
// opens no chat, shows nothing and asks no one. Main thread only.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "d2d/protocol/D2DChatScreen.h"

class D2DManager;

class D2DLinkScreens {
public:
    virtual ~D2DLinkScreens() = default;

    // Opens the chat with a peer entry for the manager.
    virtual std::unique_ptr<D2DChatScreen> openChat(
        D2DManager& manager, const std::shared_ptr<D2DNetService>& entry) = 0;

    // Asks whether to take what the peer named `peerName` sent; `answer` gets the user's answer
    // (true for Yes) once, or never when the question goes away unanswered.
    virtual void askToAcceptMessage(const QString& peerName,
                                    std::function<void(bool accepted)> answer) = 0;
    virtual void showActivity(const QString& text) = 0;
    virtual void hideActivity() = 0;
};
