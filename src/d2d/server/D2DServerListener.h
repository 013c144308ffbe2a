// The server's listening socket. It accepts at most a few connections each time the event loop
// turns to it and hands each to `accept`, so that a storm of connections, however fast it comes,
// never holds the thread it runs on (the main thread: timers and the window go on between turns);
// the connections not yet accepted wait in the system's queue of `backlog`.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

class D2DServerListener : public QObject {
    Q_OBJECT
public:
    // Connections accepted at most per turn of the event loop.
    static constexpr int kAcceptsPerTurn = 16;

    D2DServerListener(std::function<void(qintptr)> accept, QObject* parent = nullptr);
    ~D2DServerListener() override;
    D2DServerListener(const D2DServerListener&) = delete;
    D2DServerListener& operator=(const D2DServerListener&) = delete;

    // False (with `error` set) when the address and port cannot be had; port 0: any free one.
    [[nodiscard]] bool listen(const QHostAddress& address, quint16 port, int backlog,
                              QString* error);
    bool isListening() const { return m_descriptor >= 0; }
    quint16 port() const { return m_port; }

private:
    void acceptSome();

    std::function<void(qintptr)> m_accept;
    int m_descriptor = -1;
    quint16 m_port = 0;
    QSocketNotifier* m_notifier = nullptr;
};
