// Where a new connection waits, not yet served, while every one of the server's slots has a request
// under way (or the connections being closed are at their bound): it is seated as soon as a slot
// may be had, or closed once it has waited its patience (well within what a client waits for an
// answer). The room is small and shared: an address has a
// share of it, and when it is full a newcomer takes the place of a guest whose address was turned
// away strictly more lately than its own (a host that keeps coming back as it is cut), the newest
// of them (the server counts a newcomer refused at the door as turned away, so hosts that keep
// coming back while it is full are told from a bystander); so hosts that flood wait in place of
// each other, never of a bystander. Guests are
// seated in the order they came. Main thread only: the server accepts there.
#pragma once

#include <QHostAddress>
#include <QList>

#include <chrono>
#include <functional>
#include <optional>

#include "platform/core/Clock.h"

class D2DWaitingRoom {
public:
    struct Guest {
        qintptr descriptor = -1;
        QHostAddress address;
        std::chrono::steady_clock::time_point since;
    };
    struct Entry {
        bool entered = false;
        std::optional<Guest> displaced;  // to close: the newcomer took its place
    };
    enum class Seat { Seated, Refused, Busy };
    // How often `address` was turned away lately.
    using TurnedAway = std::function<double(const QHostAddress& address)>;

    D2DWaitingRoom(int capacity, int perAddress, std::chrono::milliseconds patience,
                   TurnedAway turnedAway, platform::Clock clock = platform::steadyClock());

    [[nodiscard]] Entry enter(qintptr descriptor, const QHostAddress& address);
    // Offers the guests, the first come first, to `seat`: each seated or refused leaves the room;
    // the first one that finds every slot busy ends the round. Guests past their patience leave
    // first, to `expire`.
    void serve(const std::function<Seat(const Guest&)>& seat,
               const std::function<void(const Guest&)>& expire);
    // Every guest leaves, to `leave`.
    void clear(const std::function<void(const Guest&)>& leave);
    [[nodiscard]] bool isEmpty() const { return m_guests.isEmpty(); }
    [[nodiscard]] int count() const { return int(m_guests.size()); }

private:
    const int m_capacity;
    const int m_perAddress;
    const std::chrono::milliseconds m_patience;
    const TurnedAway m_turnedAway;
    const platform::Clock m_clock;
    QList<Guest> m_guests;  // in the order they came
};
