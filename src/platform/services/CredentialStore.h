// Secure credential storage: stands in for the phone's protected password store. Items are keyed
// by service and account and live in one JSON file in the sandbox,
// <sandbox>/Library/Preferences/credentials.json by default, readable by its owner only (mode 0600,
// checked and tightened on every read).
//
// Passwords are never kept in the clear: an item holds a salted PBKDF2-HMAC-SHA256 hash (random
// 16-byte salt, the iteration count recorded with the item) and is checked with a constant-time
// compare. Nothing here logs or returns a password.
//
// Writes replace the file atomically, so a failed write leaves the previous items. A file that
// cannot be opened reads as holding nothing (logged) and is kept aside by the next write. A file
// that cannot be parsed is damaged: it is kept aside as credentials.json.unreadable as soon as a
// read finds it, and the store then holds nothing. An item that is asked for and found
// malformed is damage too: the file is kept aside the same way and rewritten without that item.
// Either is logged and recorded (takeDamageFound), so the screen layer can tell the user that
// what was stored (the lock password) is gone. Main thread only.
// Not reproduced: secrets other than password hashes, sharing items between applications.
#pragma once

#include <QString>

namespace platform {

class CredentialStore {
public:
    // Work factor of new hashes. Tests pass a smaller count to the constructor to stay fast.
    static constexpr int kDefaultIterations = 100'000;

    // The sandbox's store file (the path is taken when the store is made).
    CredentialStore();
    explicit CredentialStore(QString filePath, int iterations = kDefaultIterations);

    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    // Replaces the item with a fresh salted hash of plain. False (and a log line) for an empty
    // password or when the hash cannot be made or saved; the previous item is then kept.
    [[nodiscard]] bool setPasswordHash(const QString& service, const QString& account,
                                       const QString& plain);
    // True only when the item exists, is well formed and plain hashes to it.
    [[nodiscard]] bool verifyPassword(const QString& service, const QString& account,
                                      const QString& plain) const;
    // True when a well-formed item exists.
    [[nodiscard]] bool hasItem(const QString& service, const QString& account) const;
    // True when no such item remains afterwards (also when there was none); false when the
    // file cannot be saved, and the item is then kept.
    [[nodiscard]] bool removeItem(const QString& service, const QString& account);

    // True when a read of any store since the last call found a damaged file or item; the call
    // clears the record.
    [[nodiscard]] static bool takeDamageFound();

private:
    QString m_filePath;
    int m_iterations;
};

}  // namespace platform
