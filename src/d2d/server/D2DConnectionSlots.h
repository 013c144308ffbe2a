// The server's connection slots. While there is a free slot, every connection the address limiter
// let in takes one. When all are taken, a newcomer takes the slot of a connection that is only
// waiting for a request head: a keep-alive connection resting between requests, or one whose head
// has not come whole yet. Never one whose request is under way (its body being read, its answer
// being made or sent): that one keeps its slot until its own limits end it.
//
// Past the grace, a connection that had its answer and rests gives way first, then a head, the
// longest wait first, whatever its address holds: so addresses, however many, that rest on their
// connections or send their heads slowly hold a slot only for the grace. Within the grace (a head
// trickling in over a poor network, a browser about to send its next request) a connection is
// taken only when none has outwaited it: first one of an address that churns, then the head that
// sent least, for longest, and a resting one last.
//
// An address churns for the grace after it lost a connection to a newcomer, whatever that
// connection sent: a newcomer of it takes only a slot past its grace (or a free one). So hosts that
// reconnect as soon as they are cut, whether they send a cheap head and rest or never end their
// heads, cannot take the connections of others within their grace, and a bystander, whose
// connections end with their answers, keeps its slot until its head is read.
//
// A wait begins when the connection opens, and again when the rest after an answer ends with the
// first byte of the next head (a browser's slow head after a long rest is not taken at once). What
// a new connection sent before it was let in counts: one that came with its whole head has its
// request under way at once, however long its worker takes to read it.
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

    // A slot for the new connection `place` from `address`, waiting for its first head, of which
    // `headBytes` are already there; with `wholeHead` its request is under way.
    [[nodiscard]] Admission admit(const Place& place, const QHostAddress& address,
                                  qint64 headBytes = 0, bool wholeHead = false);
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
    // When each address last lost a connection to a newcomer, for the grace after: it churns.
    QHash<QHostAddress, TimePoint> m_lostSlot;
};
