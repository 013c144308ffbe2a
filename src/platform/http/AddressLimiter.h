// Shares one server's connections among its clients' addresses and keeps password guessers out,
// so that one host can neither take every connection nor guess at full speed:
//   - admit() lets in at most maxConnections connections in all, maxPerAddress from one address
//     and, of those, maxUnauthenticatedPerAddress that have not yet shown the credential;
//   - a connection the server gave up (its answer draining, its client yet to close) leaves its
//     place at once and counts apart until closed() (its socket gone, or its server's to bound
//     otherwise): at most maxClosing in all and maxPerAddress of one address, so closing sockets
//     stay bounded but never hold a place;
//   - failed credentials are counted per address: the failuresBeforeLockout-th failure within
//     lockoutTime locks the address out for lockoutTime, during which the server refuses its
//     requests without checking them (a check would still tell a guesser whether he was right).
// What it remembers of an address goes when the address has no connection, failure or lockout
// left; at most kMaxAddresses are remembered. Thread-safe: the server admits on its own thread,
// connections report from theirs.
#pragma once

#include <QHash>
#include <QHostAddress>

#include <chrono>
#include <mutex>

#include "platform/core/Clock.h"

namespace platform {

struct AddressLimits {
    int maxConnections = 64;
    int maxPerAddress = 16;
    // Browsers open up to six connections to a host before their first answer.
    int maxUnauthenticatedPerAddress = 8;
    int maxClosing = 64;
    int failuresBeforeLockout = 10;
    std::chrono::seconds lockoutTime{60};
};

class AddressLimiter {
public:
    static constexpr int kMaxAddresses = 4096;

    explicit AddressLimiter(AddressLimits limits, Clock clock = steadyClock());
    AddressLimiter(const AddressLimiter&) = delete;
    AddressLimiter& operator=(const AddressLimiter&) = delete;

    // Counts a new, unauthenticated connection from `address`; false (nothing counted) when the
    // server or the address already holds its share.
    [[nodiscard]] bool admit(const QHostAddress& address);
    // The connection showed the credential: it no longer counts as unauthenticated.
    void authenticated(const QHostAddress& address);
    // The connection ended while it held its place; `authenticated` as reported for it.
    void release(const QHostAddress& address, bool authenticated);
    // The server gave the connection up: its place is free, it counts as closing until closed().
    void leave(const QHostAddress& address);
    // The connection that left its place no longer counts: its socket is gone, or the server
    // bounds it otherwise.
    void closed(const QHostAddress& address, bool authenticated);

    void countFailure(const QHostAddress& address);
    // How long the address stays locked out, rounded up; zero when it may try.
    [[nodiscard]] std::chrono::seconds lockoutLeft(const QHostAddress& address) const;

    // Every connection, closing ones too.
    [[nodiscard]] int connectionCount() const;
    [[nodiscard]] int closingCount() const;
    // Whether the server holds all the closing connections it may: a newcomer refused now may be
    // let in as soon as some are gone.
    [[nodiscard]] bool closingFull() const;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Entry {
        int connections = 0;  // holding their places
        int closing = 0;
        int unauthenticated = 0;  // of both
        int failures = 0;
        TimePoint firstFailure;
        TimePoint lockedUntil;
    };

    // Drops the entry when nothing of it is left to remember.
    void forgetIfIdle(QHash<QHostAddress, Entry>::iterator entry, TimePoint now);
    // Makes room for one more address; false when every remembered one still matters.
    bool makeRoom(TimePoint now);

    const AddressLimits m_limits;
    const Clock m_clock;
    mutable std::mutex m_mutex;
    QHash<QHostAddress, Entry> m_entries;
    int m_connections = 0;
    int m_closing = 0;
};

}  // namespace platform
