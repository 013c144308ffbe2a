#include "d2d/server/D2DConnectionSlots.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

// Addresses remembered beyond which those that hold and did nothing lately are forgotten.
constexpr int kRememberedAddresses = 1024;

}  // namespace

D2DConnectionSlots::D2DConnectionSlots(int capacity, std::chrono::milliseconds grace,
                                       platform::Clock clock, LeftSlot left)
    : m_capacity(capacity), m_grace(grace), m_clock(std::move(clock)), m_left(std::move(left)) {}

double D2DConnectionSlots::turnedAwayLately(const AddressState& state, TimePoint now) const {
    const double graces = std::chrono::duration<double>(now - state.turnedAwayAt).count() /
                          std::chrono::duration<double>(m_grace).count();
    return state.turnedAway * std::exp2(-std::max(0.0, graces));
}

void D2DConnectionSlots::countTurnedAway(AddressState& state, TimePoint now) const {
    state.turnedAway = turnedAwayLately(state, now) + 1;
    state.turnedAwayAt = now;
}

bool D2DConnectionSlots::churns(const QHostAddress& address, TimePoint now) const {
    const auto state = m_addresses.constFind(address);
    return state != m_addresses.cend() && state->churnedAt && now - *state->churnedAt < m_grace;
}

void D2DConnectionSlots::forgetIdle(TimePoint now) {
    if (m_addresses.size() < kRememberedAddresses) {
        return;
    }
    m_addresses.removeIf([&](QHash<QHostAddress, AddressState>::iterator state) {
        return state->held == 0 && turnedAwayLately(*state, now) < 0.01 &&
               !churns(state.key(), now);
    });
}

void D2DConnectionSlots::dropSlot(QHash<quint64, Slot>::iterator slot) {
    if (const auto state = m_addresses.find(slot->address); state != m_addresses.end()) {
        --state->held;
    }
    if (m_left) {
        m_left(slot->address);
    }
    m_slots.erase(slot);
}

D2DConnectionSlots::Admission D2DConnectionSlots::admit(const Place& place,
                                                        const QHostAddress& address,
                                                        qint64 headBytes, bool wholeHead) {
    const std::lock_guard lock(m_mutex);
    Admission admission;
    const TimePoint now = m_clock();
    forgetIdle(now);
    if (m_slots.size() >= m_capacity) {
        const auto newcomer = m_addresses.constFind(address);
        const double newcomerTurnedAway =
            newcomer == m_addresses.cend() ? 0 : turnedAwayLately(*newcomer, now);
        const bool newcomerHoldsNone = newcomer == m_addresses.cend() || newcomer->held == 0;
        const auto taken = victim(now, churns(address, now), newcomerTurnedAway, newcomerHoldsNone);
        if (taken == m_slots.end()) {
            // Refused where another might have been let in: not when every connection has a
            // request under way, which refuses anyone.
            admission.busy = std::none_of(m_slots.cbegin(), m_slots.cend(),
                                          [](const Slot& slot) { return slot.awaitingHead; });
            if (!admission.busy) {
                countTurnedAway(m_addresses[address], now);
            }
            return admission;
        }
        admission.evicted = taken->place;
        AddressState& loser = m_addresses[taken->address];
        countTurnedAway(loser, now);
        // A connection that ended without a request: its address churns if it comes back. Not one
        // taken within its grace before it sent anything: its request may have been on its way.
        if (!taken->served && (taken->headBytes > 0 || now - taken->waitingSince >= m_grace)) {
            loser.churnedAt = now;
        }
        dropSlot(taken);
    }
    Slot slot;
    slot.place = place;
    slot.address = address;
    slot.awaitingHead = !wholeHead;
    slot.served = wholeHead;
    slot.headBytes = headBytes;
    slot.waitingSince = now;
    m_slots.insert(place.id, slot);
    ++m_addresses[address].held;
    admission.admitted = true;
    return admission;
}

QHash<quint64, D2DConnectionSlots::Slot>::iterator D2DConnectionSlots::victim(
    TimePoint now, bool outwaitedOnly, double newcomerTurnedAway, bool newcomerHoldsNone) {
    const auto outwaited = [&](const Slot& slot) { return now - slot.waitingSince >= m_grace; };
    // A newcomer whose first bytes may still be on their way.
    const auto unheard = [](const Slot& slot) { return !slot.served && slot.headBytes == 0; };
    // How often the slot's address was turned away lately (whether it churns first).
    const auto weight = [&](const Slot& slot) {
        const auto state = m_addresses.constFind(slot.address);
        return state == m_addresses.cend()
                   ? std::make_pair(false, 0.0)
                   : std::make_pair(churns(slot.address, now), turnedAwayLately(*state, now));
    };
    // Past the grace, resting connections first, then heads, the longest wait first. Within it, an
    // address that churns first, then the one turned away most lately (it keeps coming back);
    // of those alike, a newcomer not yet heard last, and before it the head that sent least, for
    // longest, and a resting one (a browser about to send its next request).
    const auto before = [&](const Slot& a, const Slot& b) {
        if (outwaited(a) != outwaited(b)) {
            return outwaited(a);
        }
        if (outwaited(a)) {
            if (a.resting != b.resting) {
                return a.resting;
            }
            // Ties go to the older connection, so the choice never hangs on the table's order.
            return std::tie(a.waitingSince, a.place.id) < std::tie(b.waitingSince, b.place.id);
        }
        if (const auto wa = weight(a), wb = weight(b); wa != wb) {
            return wa > wb;
        }
        if (unheard(a) != unheard(b)) {
            return unheard(b);
        }
        if (a.resting != b.resting) {
            return b.resting;
        }
        return std::tie(a.headBytes, a.waitingSince, a.place.id) <
               std::tie(b.headBytes, b.waitingSince, b.place.id);
    };
    // Of addresses turned away alike, one that holds several slots while the newcomer's holds none
    // takes more than its part: its connections not yet heard give way to the newcomer.
    const auto holdsSeveral = [&](const Slot& slot) {
        const auto state = m_addresses.constFind(slot.address);
        return state != m_addresses.cend() && state->held > 1;
    };
    auto taken = m_slots.end();
    for (auto slot = m_slots.begin(); slot != m_slots.end(); ++slot) {
        if (!slot->awaitingHead) {
            continue;
        }
        // Within its grace, a connection gives way only to an address turned away no more lately;
        // one not yet heard, only to an address turned away less (among equals, it came first),
        // or as often when its own holds several slots and the newcomer's none.
        const double lately = weight(*slot).second;
        const bool cameFirst =
            unheard(*slot) && lately <= newcomerTurnedAway &&
            !(lately == newcomerTurnedAway && newcomerHoldsNone && holdsSeveral(*slot));
        if (!outwaited(*slot) && (outwaitedOnly || lately < newcomerTurnedAway || cameFirst)) {
            continue;
        }
        if (taken == m_slots.end() || before(*slot, *taken)) {
            taken = slot;
        }
    }
    return taken;
}

void D2DConnectionSlots::refusedByLimits(const QHostAddress& address) {
    const std::lock_guard lock(m_mutex);
    const TimePoint now = m_clock();
    forgetIdle(now);
    countTurnedAway(m_addresses[address], now);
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
        slot->served = true;
    }
}

void D2DConnectionSlots::heldByAnswers(quint64 id) {
    const std::lock_guard lock(m_mutex);
    if (const auto slot = m_slots.find(id); slot != m_slots.end() && !slot->awaitingHead) {
        slot->awaitingHead = true;
        slot->resting = true;
        slot->served = true;
        slot->headBytes = 0;
        slot->waitingSince = m_clock();
    }
}

void D2DConnectionSlots::release(quint64 id) {
    const std::lock_guard lock(m_mutex);
    if (const auto slot = m_slots.find(id); slot != m_slots.end()) {
        dropSlot(slot);
    }
}

int D2DConnectionSlots::count() const {
    const std::lock_guard lock(m_mutex);
    return int(m_slots.size());
}

double D2DConnectionSlots::turnedAway(const QHostAddress& address) const {
    const std::lock_guard lock(m_mutex);
    const auto state = m_addresses.constFind(address);
    return state == m_addresses.cend() ? 0 : turnedAwayLately(*state, m_clock());
}
