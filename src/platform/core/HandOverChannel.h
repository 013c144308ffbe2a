// The hand-over channel: stands in for the phone delivering an "open this URL" request to the
// application that is already running. A second start of the program sends its URL over a local
// socket to the first one, which emits urlReceived.
//
// Only this user takes part: the socket is a path in a folder of mode 0700 owned by us (the
// sandbox's tmp/), which listen() makes when missing and both sides refuse when it is anyone
// else's or open to others; the sender also checks the listener's user on the connection.
//
// One connection carries one URL as one line of encoded text. A peer gets 4 KiB and a few seconds
// for it; anything longer, slower or not a URL with a scheme is dropped with a log line.
// It does not start the application, choose which instance wins a race, or answer the sender.
#pragma once

#include <QObject>
#include <QUrl>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace platform {

class HandOverChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLineBytes = 4096;

    // serverName is the socket's absolute path.
    explicit HandOverChannel(const QString& serverName, QObject* parent = nullptr);
    ~HandOverChannel() override;

    // Starts serving. A socket of ours left behind by a crashed instance is removed; false when
    // another instance already listens on the path, anything else is in the way, the folder is
    // not ours alone, or the socket cannot be made. Closing (or destroying) removes the socket.
    [[nodiscard]] bool listen();
    bool isListening() const;
    QString serverName() const { return m_serverName; }

    // The socket path of this sandbox: tmp/ in the sandbox, so two sandboxes never share a
    // channel. When that path is too long for a socket address, one named after the sandbox in
    // $XDG_RUNTIME_DIR (when set).
    static QString defaultServerName();

    // Hands url to the instance listening on serverName; false when nothing listens, the
    // listener is another user's, or the URL could not be written within timeoutMs. Blocks the
    // calling thread.
    [[nodiscard]] static bool sendToRunningInstance(const QString& serverName, const QUrl& url,
                                                    int timeoutMs);

    // Whether a listener running as listenerUid may be handed a URL: only one of our own user.
    [[nodiscard]] static bool mayHandOverTo(uid_t listenerUid);

signals:
    void urlReceived(const QUrl& url);

private:
    void acceptConnections();
    void readFrom(QLocalSocket* socket);

    QString m_serverName;
    QLocalServer* m_server;
};

}  // namespace platform
