// SecretStore: text values under (key, group) kept in the desktop's secret store, the Secret
// Service (gnome-keyring, KWallet) reached through QtKeychain. It stands in for the phone's
// protected credential store of the sharing framework: a group is a sharer's id, a key one of its
// credential names.
//
// Every group is one secret item (a JSON object of key to value) named after the group and the
// sandbox root, so installations and test sandboxes never see each other's values. Reads are
// cached in memory per group (an absent item, and a store that did not answer, too) and the cache
// is refreshed by every write, so repeated reads (a settings screen's poll, a dialog asking ten
// sharers) cost no D-Bus round trip. A write to a group the store did not answer for asks again
// first, so it never replaces values it could not read. Where no secret store answers, reads find
// nothing and writes fail: values are never kept anywhere else, and never in the clear. Where no
// session bus runs, the store is not asked at all (no bus is launched for it). Why the store is
// unavailable is logged once, until it answers again. Nothing here logs a value.
//
// Calls wait for the store's answer in a nested event loop (at most kTimeoutMs). Main thread
// only.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

namespace platform {

class SecretStore {
public:
    static constexpr int kTimeoutMs = 10000;

    static SecretStore& shared();

    // The stored value, or nullopt when there is none or the store did not answer.
    [[nodiscard]] std::optional<QString> value(const QString& key, const QString& group);
    // False when the store does not answer or refuses; nothing is kept then.
    [[nodiscard]] bool setValue(const QString& key, const QString& group, const QString& value);
    // True when no such value remains afterwards.
    [[nodiscard]] bool removeValue(const QString& key, const QString& group);
    // True when the store answered the last request it was sent.
    bool isAvailable() const { return m_available; }
    // Forgets the cached reads (the store is asked again next time).
    void clearCache() {
        m_cache.clear();
        m_unanswered.clear();
    }

    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;

private:
    SecretStore() = default;
    QString itemName(const QString& group) const;
    // The group's values from the cache or the store (empty when the store did not answer).
    QJsonObject read(const QString& group);
    // The group's values for a change: read afresh when the store did not answer before;
    // nullopt when it still does not.
    std::optional<QJsonObject> readForWrite(const QString& group);
    bool write(const QString& group, const QJsonObject& values);
    void answered();
    void unavailable(const QString& why);

    QHash<QString, QJsonObject> m_cache;  // keyed by itemName
    QSet<QString> m_unanswered;           // item names whose read the store did not answer
    bool m_available = true;
    QString m_lastUnavailable;  // the reason last logged, until the store answers
};

}  // namespace platform
