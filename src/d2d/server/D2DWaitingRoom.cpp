/*
 * Holds accepted connections in arrival order until a slot frees or their patience runs out. enter
 * admits or refuses a newcomer and may push out one guest to make room. serve first expires
 * overdue guests, then seats from the front until a seat is busy. clear empties the room through a
 * callback. All timing comes from the injected clock.
 */
#include "d2d/server/D2DWaitingRoom.h"

#include <algorithm>
#include <utility>

D2DWaitingRoom::D2DWaitingRoom(int capacity, int perAddress, std::chrono::milliseconds patience,
                               TurnedAway turnedAway, platform::Clock clock)
    : m_capacity(capacity),
      m_perAddress(perAddress),
      m_patience(patience),
      m_turnedAway(std::move(turnedAway)),
      m_clock(std::move(clock)) {}

D2DWaitingRoom::Entry D2DWaitingRoom::enter(qintptr descriptor, const QHostAddress& address) {
    Entry entry;
    const auto ofAddress =
        std::count_if(m_guests.cbegin(), m_guests.cend(),
                      [&](const Guest& guest) { return guest.address == address; });
    // A perAddress of 0 refuses everyone, and the returned entry keeps entered false.
    if (ofAddress >= m_perAddress) {
        return entry;
    }
    if (m_guests.size() >= m_capacity) {
        // Scores are read fresh on each full entry, with one call for the newcomer and one per
        // guest.
        const double newcomer = m_turnedAway(address);
        qsizetype displaced = -1;
        double most = newcomer;
        // The newest of the guests turned away most, if more than the newcomer.
        for (qsizetype index = m_guests.size() - 1; index >= 0; --index) {
            // Scanning from the back with a strict greater-than keeps the newest of equal scores.
            // With a newcomer at 2 and guests scored 5, 1, 5 from the oldest, the last guest is
            // displaced.
            if (const double lately = m_turnedAway(m_guests.at(index).address); lately > most) {
                most = lately;
                displaced = index;
            }
        }
        if (displaced < 0) {
            return entry;
        }
        entry.displaced = m_guests.takeAt(displaced);
    }
    m_guests.append({descriptor, address, m_clock()});
    entry.entered = true;
    return entry;
}

void D2DWaitingRoom::serve(const std::function<Seat(const Guest&)>& seat,
                           const std::function<void(const Guest&)>& expire) {
    // One reading of now serves every guest, so a guest at exactly its patience expires.
    const auto now = m_clock();
    m_guests.removeIf([&](const Guest& guest) {
        if (now - guest.since < m_patience) {
            return false;
        }
        expire(guest);
        return true;
    });
    while (!m_guests.isEmpty()) {
        // A Busy guest stays first in line, while Seated and Refused both remove it.
        if (seat(m_guests.first()) == Seat::Busy) {
            return;
        }
        m_guests.removeFirst();
    }
}

void D2DWaitingRoom::clear(const std::function<void(const Guest&)>& leave) {
    for (const Guest& guest : std::as_const(m_guests)) {
        leave(guest);
    }
    m_guests.clear();
}
