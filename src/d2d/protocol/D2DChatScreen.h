// The open chat as the device-link manager sees it: which peer it talks to, and what the manager
// tells it about received messages, transfers and verdicts. The chat screens implement it; the
// manager holds the one open chat. Main thread only.
#pragma once

#include <QtGlobal>

#include <memory>

class D2DMessageInfoDO;
class D2DNetService;

class D2DChatScreen {
public:
    virtual ~D2DChatScreen() = default;

    // The peer entry the chat talks to.
    virtual std::shared_ptr<D2DNetService> dService() const = 0;
    // A message from the chat's peer was accepted and stored.
    virtual void beginProcessRecievedMessage(const std::shared_ptr<D2DMessageInfoDO>& message) {}
    // The connection that brought the last picture closed.
    virtual void disconnected() {}
    // The peer answered a sent message busy or rejected it: it was not delivered.
    virtual void messageNotDelivered(qint32 messageID) {}
    // The chat goes away (its peer went off line, or the manager closes it).
    virtual void closeChat() {}
};
