// The server's connection slots. While there is a free slot, every connection the address limiter
// let in takes one. When all are taken, a newcomer takes the slot of a connection that is only
// waiting for a request head: a keep-alive connection resting between requests, or one whose head
// has not come whole yet. Never one whose request is under way (its body being read, its answer
// being made or sent): that one keeps its slot until its own limits end it.
//
// Among the waiting connections, the one that has waited longest past the grace gives way,
// whatever its address holds: so addresses, however many, that rest on their connections or send
// their heads slowly hold a slot only for the grace, and a bystander is always let in. Within the
// grace (a head trickling in over a poor network, a browser about to send its next request) a
// connection is taken only when none has outwaited it, the one that sent least of its head, for
// longest, first: a newcomer is let in all the same. But not a newcomer of an address that lost,
// within the grace, a connection that never sent a whole head: it takes only a slot that outwaited
// its grace (or a free one), so hosts of slow heads that reconnect as soon as they are cut cannot
// churn through the heads within their grace, each taking the next. (A host whose resting
// connection was taken, a browser among them, comes back at once.)
//
// A wait begins when the connection opens, and again when the rest after an answer ends with the
// first byte of the next head (a browser's slow head after a long rest is not taken at once).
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

    D2DConnectionSlots(int capacity, std::chrono::milliseconds grace,
                       platform::Clock clock = platform::steadyClock());
    D2DConnectionSlots(const D2DConnectionSlots&) = delete;
    D2DConnectionSlots& operator=(const D2DConnectionSlots&) = delete;

    // A slot for the new connection `place` from `address`, waiting for its first head.
    [[nodiscard]] Admission admit(const Place& place, const QHostAddress& address);
    // The connection waits for a request head, `bytes` of which it has sent (0: it rests).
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
        bool resting = false;  // between requests, no byte of the next head yet
        bool served = false;   // a whole head came on it once
        qint64 headBytes = 0;
        TimePoint waitingSince;
    };

    // The slot to take for a newcomer (only one past its grace when `outwaitedOnly`); none when
    // no connection may give way.
    QHash<quint64, Slot>::iterator victim(TimePoint now, bool outwaitedOnly);

    const int m_capacity;
    const std::chrono::milliseconds m_grace;
    const platform::Clock m_clock;
    mutable std::mutex m_mutex;
    QHash<quint64, Slot> m_slots;
    // When each address last lost a connection that never sent a whole head, for the grace after.
    QHash<QHostAddress, TimePoint> m_lostSlot;
};
