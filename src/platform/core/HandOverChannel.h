// The hand-over channel: stands in for the phone delivering an "open this URL" request to the
// application that is already running. A second start of the program sends its URL over a local
// socket (QLocalServer, this user only) to the first one, which emits urlReceived.
//
// One connection carries one URL as one line of encoded text. A peer gets 4 KiB and a few seconds
// for it; anything longer, slower or not a URL with a scheme is dropped with a log line.
// It does not start the application, choose which instance wins a race, or answer the sender.
#pragma once

#include <QObject>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

namespace platform {

class HandOverChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLineBytes = 4096;

    explicit HandOverChannel(const QString& serverName, QObject* parent = nullptr);
    ~HandOverChannel() override;

    // Starts serving. A socket left behind by a crashed instance is removed; false when another
    // instance already listens on the name, or the socket cannot be made.
    [[nodiscard]] bool listen();
    bool isListening() const;
    QString serverName() const { return m_serverName; }

    // A name per user and sandbox root, so two sandboxes never share a channel.
    static QString defaultServerName();

    // Hands url to the instance listening on serverName; false when nothing listens or the URL
    // could not be written within timeoutMs. Blocks the calling thread.
    [[nodiscard]] static bool sendToRunningInstance(const QString& serverName, const QUrl& url,
                                                    int timeoutMs);

signals:
    void urlReceived(const QUrl& url);

private:
    void acceptConnections();
    void readFrom(QLocalSocket* socket);

    QString m_serverName;
    QLocalServer* m_server;
};

}  // namespace platform
