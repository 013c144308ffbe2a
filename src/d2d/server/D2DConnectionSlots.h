// The server's connection slots, shared fairly among client addresses. While there is a free
// slot, every connection the address limiter let in takes one. When all are taken, a newcomer
// takes the slot of a connection that is only waiting for a request head (a slow head, or a
// keep-alive connection resting between requests; never one whose request is under way), of an
// address holding more connections than the newcomer's would with it: among those, the one that
// has sent least of its head, for longest. So hosts that fill the server with slow heads and
// reconnect at once cannot keep a host holding fewer connections out, and a newcomer of such a
// host can take no slot from the others.
//
// The connection whose slot was taken is named to the caller, who closes it; its slot is the
// newcomer's at once. Any thread: the server admits on its own, connections report from theirs.
#pragma once

#include <QHash>
#include <QHostAddress>

#include <chrono>
#include <mutex>
#include <optional>

#include "platform/core/Clock.h"

class D2DConnectionSlots {
public:
    // A connection: the worker serving it and its identifier there.
    struct Place {
        int worker = 0;
        quint64 id = 0;
    };
    struct Admission {
        bool admitted = false;
        std::optional<Place> evicted;  // the connection to close for the newcomer
    };

    explicit D2DConnectionSlots(int capacity, platform::Clock clock = platform::steadyClock());
    D2DConnectionSlots(const D2DConnectionSlots&) = delete;
    D2DConnectionSlots& operator=(const D2DConnectionSlots&) = delete;

    // A slot for the new connection `place` from `address`, waiting for its first head.
    [[nodiscard]] Admission admit(const Place& place, const QHostAddress& address);
    // The connection waits for a request head, `bytes` of which it has sent; its wait began with
    // the first such report since its last request.
    void awaitingHead(quint64 id, qint64 bytes);
    // A request of the connection is under way (read, answered or streamed): it keeps its slot.
    void working(quint64 id);
    // The connection ended (nothing when its slot was taken meanwhile).
    void release(quint64 id);

    [[nodiscard]] int count() const;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Slot {
        Place place;
        QHostAddress address;
        bool awaitingHead = true;
        qint64 headBytes = 0;
        TimePoint waitingSince;
    };

    // The slot to take for a newcomer from `address`; none when no connection may give way.
    QHash<quint64, Slot>::iterator victimFor(const QHostAddress& address);

    const int m_capacity;
    const platform::Clock m_clock;
    mutable std::mutex m_mutex;
    QHash<quint64, Slot> m_slots;
};
