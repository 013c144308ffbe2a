#include "d2d/server/D2DConnectionSlots.h"

#include <tuple>
#include <utility>

D2DConnectionSlots::D2DConnectionSlots(int capacity, std::chrono::milliseconds grace,
                                       platform::Clock clock)
    : m_capacity(capacity), m_grace(grace), m_clock(std::move(clock)) {}

D2DConnectionSlots::Admission D2DConnectionSlots::admit(const Place& place,
                                                        const QHostAddress& address,
                                                        qint64 headBytes, bool wholeHead) {
    const std::lock_guard lock(m_mutex);
    Admission admission;
    const TimePoint now = m_clock();
    if (m_slots.size() >= m_capacity) {
        m_lostSlot.removeIf([&](const QHash<QHostAddress, TimePoint>::iterator& lost) {
            return now - lost.value() >= m_grace;
        });
        const auto taken = victim(now, m_lostSlot.contains(address));
        if (taken == m_slots.end()) {
            return admission;
        }
        admission.evicted = taken->place;
        // Whatever the connection sent, its address churns if it comes straight back.
        m_lostSlot.insert(taken->address, now);
        m_slots.erase(taken);
    }
    Slot slot;
    slot.place = place;
    slot.address = address;
    slot.awaitingHead = !wholeHead;
    slot.headBytes = headBytes;
    slot.waitingSince = now;
    m_slots.insert(place.id, slot);
    admission.admitted = true;
    return admission;
}

QHash<quint64, D2DConnectionSlots::Slot>::iterator D2DConnectionSlots::victim(TimePoint now,
                                                                              bool outwaitedOnly) {
    const auto outwaited = [&](const Slot& slot) { return now - slot.waitingSince >= m_grace; };
    const auto churning = [&](const Slot& slot) { return m_lostSlot.contains(slot.address); };
    // Past the grace, resting connections first, then heads, the longest wait first. Within it, a
    // churning address's first; then heads, the least sent, for longest; a resting one (a browser
    // about to send its next request) last.
    const auto before = [&](const Slot& a, const Slot& b) {
        if (outwaited(a) != outwaited(b)) {
            return outwaited(a);
        }
        if (!outwaited(a) && churning(a) != churning(b)) {
            return churning(a);
        }
        if (a.resting != b.resting) {
            return outwaited(a) ? a.resting : b.resting;
        }
        // Ties go to the older connection, so the choice never hangs on the table's order.
        if (a.resting || outwaited(a)) {
            return std::tie(a.waitingSince, a.place.id) < std::tie(b.waitingSince, b.place.id);
        }
        return std::tie(a.headBytes, a.waitingSince, a.place.id) <
               std::tie(b.headBytes, b.waitingSince, b.place.id);
    };
    auto taken = m_slots.end();
    for (auto slot = m_slots.begin(); slot != m_slots.end(); ++slot) {
        if (!slot->awaitingHead || (outwaitedOnly && !outwaited(*slot))) {
            continue;
        }
        if (taken == m_slots.end() || before(*slot, *taken)) {
            taken = slot;
        }
    }
    return taken;
}

void D2DConnectionSlots::awaitingHead(quint64 id, qint64 bytes) {
    const std::lock_guard lock(m_mutex);
    const auto slot = m_slots.find(id);
    if (slot == m_slots.end()) {
        return;
    }
    if (!slot->awaitingHead) {
        slot->awaitingHead = true;
        slot->resting = true;
        slot->waitingSince = m_clock();
    }
    if (slot->resting && bytes > 0) {
        slot->resting = false;
        slot->waitingSince = m_clock();
    }
    slot->headBytes = bytes;
}

void D2DConnectionSlots::working(quint64 id) {
    const std::lock_guard lock(m_mutex);
    if (const auto slot = m_slots.find(id); slot != m_slots.end()) {
        slot->awaitingHead = false;
        slot->resting = false;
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
