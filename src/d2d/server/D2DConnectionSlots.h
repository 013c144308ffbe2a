// The server's connection slots. While there is a free slot, every connection the address limiter
// let in takes one. When all are taken, a newcomer takes the slot of a connection that is only
// waiting for a request head: a keep-alive connection resting between requests, one whose head has
// not come whole yet, or one whose client has stopped taking its answers (held back by them).
// Never one whose request is under way (its body being read, its answer being made or sent while
// the client takes it): that one keeps its slot until its own limits end it.
//
// The order they give way in, written out here alone (D2DServer.h and the README point here):
// Past the grace, a connection that had its answer and rests (or whose client stopped reading)
// gives way first, then a head, the longest wait first, whatever its address holds: so addresses,
// however many, that rest on their connections or send their heads slowly hold a slot only for the
// grace. Within the grace a connection is taken only when none has outwaited it, and only for a
// newcomer of an address turned away no more often lately than the connection's own: a connection
// of it taken for a newcomer, or refused, by the address limiter, for want of a slot while some
// connection waited for a request (not while every one has a request under way) or at the door of
// the server's full waiting room, counts (halved every grace). A host that keeps coming back, as it
// is cut or refused, takes the places of hosts like it, never of one turned away less. A newcomer
// that has sent nothing yet (its request may be on its way) came first: it gives way within its
// grace only to an address turned away strictly less, or as often when its address holds several
// slots and the newcomer's none (hosts that fill the slots with connections that send nothing,
// never turned away for it, cannot shut out a bystander). Of those that may give way, first one of
// an address that churns, then of the address turned away most lately; of addresses alike, the head
// that sent least, for longest, then a resting one, and a newcomer that has sent nothing yet last.
//
// An address churns for the grace after it lost a connection that never had a request under way
// (it connected and waited past the grace, or sent a head it never ended; not one taken before it
// could send anything): a newcomer of it takes only a slot past
// its grace (or a free one). An address whose served connection gave way does not churn: a browser
// whose resting connection was taken comes straight back with its next request. So hosts that
// reconnect as soon as they are cut or refused take the slots of each other rather than of a
// bystander, whose connections carry a request each and keep their slots until it is read (or
// until it comes, when it follows the connection by a moment), and whose kept connection lost
// nothing.
//
// A wait begins when the connection opens, and again when the rest after an answer ends with the
// first byte of the next head (a browser's slow head after a long rest is not taken at once). What
// a new connection sent before it was let in counts: one that came with its whole head has its
// request under way at once, however long its worker takes to read it.
//
// The connection whose slot was taken is named to the caller, who closes it; its slot is the
// newcomer's at once. A connection the server gives up (taken, timed out, or closing after its last
// answer) leaves its slot at once, and the table tells so (the server's address limiter then counts
// it as closing, apart from the connections served, until its socket is gone or only lingers). A
// newcomer refused while every connection has a request under way is told so: it may wait for a
// slot (the server's D2DWaitingRoom) rather than be closed. Any thread: the server admits on its
// own, connections report from theirs.
#pragma once

#include <QHash>
#include <QHostAddress>

#include <chrono>
#include <functional>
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
        bool busy = false;             // refused while every connection has a request under way
    };

    // Told, under the table's lock, of every connection as it leaves its slot (taken or released).
    using LeftSlot = std::function<void(const QHostAddress& address)>;

    D2DConnectionSlots(int capacity, std::chrono::milliseconds grace,
                       platform::Clock clock = platform::steadyClock(), LeftSlot left = {});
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
    // The connection holds answers its client does not take: it may give way as a resting one.
    void heldByAnswers(quint64 id);
    // A connection of `address` was refused before it came here (its address holds all it may).
    void refusedByLimits(const QHostAddress& address);
    // The connection ended, or the server gave it up (nothing when its slot is gone already).
    void release(quint64 id);

    [[nodiscard]] int count() const;
    // How many connections of `address` were turned away lately (halved every grace).
    [[nodiscard]] double turnedAway(const QHostAddress& address) const;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Slot {
        Place place;
        QHostAddress address;
        bool awaitingHead = true;
        bool resting = false;  // between requests, no byte of the next head yet
        bool served = false;   // a request of it was under way
        qint64 headBytes = 0;
        TimePoint waitingSince;
    };
    // What the slots remember of an address: the slots it holds, how many of its connections were
    // turned away lately (taken for a newcomer, or refused; halved every grace), and when it last
    // lost one that had no request.
    struct AddressState {
        int held = 0;  // slots it holds
        double turnedAway = 0;
        TimePoint turnedAwayAt;
        std::optional<TimePoint> churnedAt;
    };

    // The slot to take for a newcomer whose address was turned away `newcomerTurnedAway` times
    // lately (only one past its grace when `outwaitedOnly`); none when no connection may give way.
    QHash<quint64, Slot>::iterator victim(TimePoint now, bool outwaitedOnly,
                                          double newcomerTurnedAway, bool newcomerHoldsNone);
    // The address's connections turned away lately, as of `now`.
    double turnedAwayLately(const AddressState& state, TimePoint now) const;
    // One more of the address's connections turned away `now`.
    void countTurnedAway(AddressState& state, TimePoint now) const;
    bool churns(const QHostAddress& address, TimePoint now) const;
    // Forgets addresses that hold nothing and did nothing lately, once many are remembered.
    void forgetIdle(TimePoint now);
    void dropSlot(QHash<quint64, Slot>::iterator slot);

    const int m_capacity;
    const std::chrono::milliseconds m_grace;
    const platform::Clock m_clock;
    const LeftSlot m_left;
    mutable std::mutex m_mutex;
    QHash<quint64, Slot> m_slots;
    QHash<QHostAddress, AddressState> m_addresses;
};
