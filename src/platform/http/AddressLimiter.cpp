/*
 * Counts connections per remote address and in total under one mutex to decide which new
 * connections are let in, and counts failed logins per address to lock addresses out for a time. A
 * connection goes through admit, optionally authenticated, then either release or leave followed
 * by closed; each step moves it between the connections, closing and unauthenticated counts. An
 * entry is dropped once it holds no connections, no open failure window and no lockout, and at
 * kMaxAddresses entries makeRoom evicts idle ones. The time comes from the clock function passed
 * in.
 */
#include "platform/http/AddressLimiter.h"

namespace platform {

AddressLimiter::AddressLimiter(AddressLimits limits, Clock clock)
    : m_limits(limits), m_clock(std::move(clock)) {}

bool AddressLimiter::admit(const QHostAddress& address) {
    const std::lock_guard lock(m_mutex);
    // The total caps are checked before the map is touched, so a connection refused here adds no
    // entry.
    if (m_connections >= m_limits.maxConnections || m_closing >= m_limits.maxClosing) {
        return false;
    }
    auto entry = m_entries.find(address);
    if (entry == m_entries.end()) {
        // A new address while the table is full: makeRoom may free entries, and if none can go the
        // connection is refused.
        if (m_entries.size() >= kMaxAddresses && !makeRoom(m_clock())) {
            return false;
        }
        entry = m_entries.insert(address, {});
    }
    if (entry->connections >= m_limits.maxPerAddress || entry->closing >= m_limits.maxPerAddress ||
        entry->unauthenticated >= m_limits.maxUnauthenticatedPerAddress) {
        return false;
    }
    ++entry->connections;
    ++entry->unauthenticated;
    ++m_connections;
    return true;
}

void AddressLimiter::authenticated(const QHostAddress& address) {
    const std::lock_guard lock(m_mutex);
    const auto entry = m_entries.find(address);
    // The guard keeps the count from going below zero when authenticated is called twice for one
    // connection.
    if (entry != m_entries.end() && entry->unauthenticated > 0) {
        --entry->unauthenticated;
    }
}

void AddressLimiter::release(const QHostAddress& address, bool authenticated) {
    const std::lock_guard lock(m_mutex);
    const auto entry = m_entries.find(address);
    if (entry == m_entries.end() || entry->connections == 0) {
        return;
    }
    --entry->connections;
    // An authenticated connection was already taken off unauthenticated by authenticated(), so it
    // must not be taken off again.
    if (!authenticated && entry->unauthenticated > 0) {
        --entry->unauthenticated;
    }
    --m_connections;
    forgetIfIdle(entry, m_clock());
}

void AddressLimiter::leave(const QHostAddress& address) {
    const std::lock_guard lock(m_mutex);
    const auto entry = m_entries.find(address);
    if (entry == m_entries.end() || entry->connections == 0) {
        return;
    }
    // The connection stops counting against maxConnections and counts against maxClosing instead,
    // until closed is called for it.
    --entry->connections;
    ++entry->closing;
    --m_connections;
    ++m_closing;
}

void AddressLimiter::closed(const QHostAddress& address, bool authenticated) {
    const std::lock_guard lock(m_mutex);
    const auto entry = m_entries.find(address);
    if (entry == m_entries.end() || entry->closing == 0) {
        return;
    }
    --entry->closing;
    if (!authenticated && entry->unauthenticated > 0) {
        --entry->unauthenticated;
    }
    --m_closing;
    forgetIfIdle(entry, m_clock());
}

void AddressLimiter::countFailure(const QHostAddress& address) {
    const std::lock_guard lock(m_mutex);
    const TimePoint now = m_clock();
    auto entry = m_entries.find(address);
    if (entry == m_entries.end()) {
        if (m_entries.size() >= kMaxAddresses && !makeRoom(now)) {
            return;
        }
        entry = m_entries.insert(address, {});
    }
    // With lockoutTime 60 s, a failure 60 s or more after the window's first one starts a new
    // window with a count of zero.
    if (entry->failures == 0 || now - entry->firstFailure >= m_limits.lockoutTime) {
        entry->failures = 0;
        entry->firstFailure = now;
    }
    // With failuresBeforeLockout 5, the fifth failure inside one window locks the address until
    // now plus lockoutTime and starts the count over.
    if (++entry->failures >= m_limits.failuresBeforeLockout) {
        entry->failures = 0;
        entry->lockedUntil = now + m_limits.lockoutTime;
    }
}

std::chrono::seconds AddressLimiter::lockoutLeft(const QHostAddress& address) const {
    const std::lock_guard lock(m_mutex);
    const auto entry = m_entries.constFind(address);
    if (entry == m_entries.cend()) {
        return std::chrono::seconds(0);
    }
    const auto left = entry->lockedUntil - m_clock();
    if (left <= TimePoint::duration::zero()) {
        return std::chrono::seconds(0);
    }
    // Rounded up, so 1.2 s left reports 2 s and a locked address never reports 0.
    return std::chrono::ceil<std::chrono::seconds>(left);
}

int AddressLimiter::connectionCount() const {
    const std::lock_guard lock(m_mutex);
    // Closing connections count too, since they still hold sockets.
    return m_connections + m_closing;
}

bool AddressLimiter::closingFull() const {
    const std::lock_guard lock(m_mutex);
    return m_closing >= m_limits.maxClosing;
}

int AddressLimiter::closingCount() const {
    const std::lock_guard lock(m_mutex);
    return m_closing;
}

void AddressLimiter::forgetIfIdle(QHash<QHostAddress, Entry>::iterator entry, TimePoint now) {
    // A failure window still open keeps the entry, so release does not wipe a count that is
    // building toward a lockout.
    const bool failing = entry->failures > 0 && now - entry->firstFailure < m_limits.lockoutTime;
    if (entry->connections == 0 && entry->closing == 0 && !failing && entry->lockedUntil <= now) {
        m_entries.erase(entry);
    }
}

bool AddressLimiter::makeRoom(TimePoint now) {
    // Failure counts of addresses without connections go first; lockouts are kept.
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (entry->connections == 0 && entry->closing == 0 && entry->lockedUntil <= now) {
            entry = m_entries.erase(entry);
        } else {
            ++entry;
        }
    }
    // True only when eviction freed a slot; entries holding connections or a running lockout stay.
    return m_entries.size() < kMaxAddresses;
}

}  // namespace platform
