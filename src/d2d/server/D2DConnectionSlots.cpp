#include "d2d/server/D2DConnectionSlots.h"

#include <tuple>
#include <utility>

D2DConnectionSlots::D2DConnectionSlots(int capacity, platform::Clock clock)
    : m_capacity(capacity), m_clock(std::move(clock)) {}

D2DConnectionSlots::Admission D2DConnectionSlots::admit(const Place& place,
                                                        const QHostAddress& address) {
    const std::lock_guard lock(m_mutex);
    Admission admission;
    if (m_slots.size() >= m_capacity) {
        const auto victim = victimFor(address);
        if (victim == m_slots.end()) {
            return admission;
        }
        admission.evicted = victim->place;
        m_slots.erase(victim);
    }
    m_slots.insert(place.id, Slot{place, address, true, 0, m_clock()});
    admission.admitted = true;
    return admission;
}

QHash<quint64, D2DConnectionSlots::Slot>::iterator D2DConnectionSlots::victimFor(
    const QHostAddress& address) {
    QHash<QHostAddress, int> held;
    for (const Slot& slot : std::as_const(m_slots)) {
        ++held[slot.address];
    }
    // The newcomer's address would hold one more; only an address holding more than that gives way.
    const int newcomerWouldHold = held.value(address) + 1;
    auto victim = m_slots.end();
    for (auto slot = m_slots.begin(); slot != m_slots.end(); ++slot) {
        if (!slot->awaitingHead || held.value(slot->address) <= newcomerWouldHold) {
            continue;
        }
        if (victim == m_slots.end() || std::tie(slot->headBytes, slot->waitingSince) <
                                           std::tie(victim->headBytes, victim->waitingSince)) {
            victim = slot;
        }
    }
    return victim;
}

void D2DConnectionSlots::awaitingHead(quint64 id, qint64 bytes) {
    const std::lock_guard lock(m_mutex);
    const auto slot = m_slots.find(id);
    if (slot == m_slots.end()) {
        return;
    }
    if (!slot->awaitingHead) {
        slot->awaitingHead = true;
        slot->waitingSince = m_clock();
    }
    slot->headBytes = bytes;
}

void D2DConnectionSlots::working(quint64 id) {
    const std::lock_guard lock(m_mutex);
    if (const auto slot = m_slots.find(id); slot != m_slots.end()) {
        slot->awaitingHead = false;
    }
}

void D2DConnectionSlots::release(quint64 id) {
    const std::lock_guard lock(m_mutex);
    m_slots.remove(id);
}

int D2DConnectionSlots::count() const {
    const std::lock_guard lock(m_mutex);
    return int(m_slots.size());
}
