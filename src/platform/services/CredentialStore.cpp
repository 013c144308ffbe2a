/*
 * Keeps salted password hashes in one JSON file of the form {"items": [...]}, each item keyed by
 * service and account. Every public call rereads the whole file through readStore, which tightens
 * its permissions, parses it and moves a damaged file aside. setPasswordHash and removeItem edit
 * the item array and pass it, with the state of that read, to writeStore, which replaces the file
 * through QSaveFile. Hashes come from derive, which runs PBKDF2 through CryptoLibrary and wipes
 * its UTF-8 copy of the password. A file-level flag records damage until takeDamageFound reads and
 * clears it.
 */
#include "platform/services/CredentialStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <optional>
#include <utility>

#include "platform/core/CryptoLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace platform {

namespace {

// parseItem accepts only items whose decoded salt and hash have exactly these lengths.
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;  // SHA-256
// Counts outside this range come from a damaged or hostile file; refusing them keeps a check
// from hashing for minutes.
constexpr int kMaxIterations = 10'000'000;
// Written into every item and required back by parseItem; an item of another kind reads as
// damaged.
constexpr QLatin1String kKind("pbkdf2-hmac-sha256");
// Any of the group or other bits on the file, execute included, makes tightenPermissions reset it
// to owner read and write.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kGroupOrOther =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Set when a read finds damage, cleared by CredentialStore::takeDamageFound (main thread only).
bool g_damageFound = false;

// Missing means no file, or one already moved aside. Readable means the items were parsed.
// Unreadable means a file still sits at the path but gave nothing, and writeStore moves it aside
// before replacing it.
struct StoreContents {
    enum class State { Missing, Readable, Unreadable };
    State state = State::Missing;
    QJsonArray items;
};

struct PasswordHash {
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

// Takes group and other access away from a store file that has it.
void tightenPermissions(const QString& path) {
    QFile file(path);
    // A file that is already owner-only is left untouched and nothing is logged.
    if ((file.permissions() & kGroupOrOther) == 0) {
        return;
    }
    if (file.setPermissions(kOwnerOnly)) {
        log(QStringLiteral("Warning: the credential store %1 was open to other users; it is now "
                           "readable by its owner only")
                .arg(path));
    } else {
        log(QStringLiteral("Error: cannot restrict the credential store %1 to its owner")
                .arg(path));
    }
}

// Moves a damaged store file out of the way, so nothing reads it again and writing over it loses
// nothing. False when it stays.
bool keepUnreadableAside(const QString& path) {
    const QString aside = path + QStringLiteral(".unreadable");
    // Any earlier aside copy is removed first, because QFile::rename does not overwrite a target;
    // only the latest damaged file is kept.
    QFile::remove(aside);
    if (QFile::rename(path, aside)) {
        // The aside copy may still hold hashes, so it is restricted too.
        QFile::setPermissions(aside, kOwnerOnly);
        log(QStringLiteral("Warning: the damaged credential store was kept as %1").arg(aside));
        return true;
    }
    log(QStringLiteral("Error: cannot keep the damaged credential store %1 aside").arg(path));
    return false;
}

StoreContents readStore(const QString& path) {
    StoreContents contents;
    // No file is an empty store, not damage, and nothing is logged.
    if (!QFileInfo::exists(path)) {
        return contents;
    }
    tightenPermissions(path);
    // The state stays Unreadable unless the parse succeeds or the damaged file is moved away.
    contents.state = StoreContents::State::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Perhaps passing (no file handles left, say): the file stays for the next read.
        log(QStringLiteral("Error: cannot read the credential store %1; it holds nothing")
                .arg(path));
        return contents;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    // Only the root shape is checked here: an object whose items value is an array. Single items
    // are checked by parseItem when they are asked for.
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().value(QStringLiteral("items")).isArray()) {
        log(QStringLiteral("Error: the credential store %1 is damaged; it holds nothing")
                .arg(path));
        g_damageFound = true;
        // With the file gone the path is free, so the store reads as Missing. The next write then
        // creates a fresh file without moving anything.
        if (keepUnreadableAside(path)) {
            contents.state = StoreContents::State::Missing;
        }
        return contents;
    }
    contents.state = StoreContents::State::Readable;
    contents.items = document.object().value(QStringLiteral("items")).toArray();
    return contents;
}

// Linear scan for the first item whose service and account both match exactly, or -1. A non-object
// entry reads as an empty object, so it matches only an empty service and account.
qsizetype findItem(const QJsonArray& items, const QString& service, const QString& account) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        if (item.value(QStringLiteral("service")).toString() == service &&
            item.value(QStringLiteral("account")).toString() == account) {
            return i;
        }
    }
    return -1;
}

std::optional<PasswordHash> parseItem(const QJsonObject& item) {
    PasswordHash parsed;
    // Invalid Base64 makes the result false instead of giving partial bytes. An absent field
    // decodes to nothing and then fails the length check.
    const auto salt =
        QByteArray::fromBase64Encoding(item.value(QStringLiteral("salt")).toString().toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    const auto hash =
        QByteArray::fromBase64Encoding(item.value(QStringLiteral("hash")).toString().toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    // An absent or non-integer count becomes 0, which the range check below refuses.
    parsed.iterations = item.value(QStringLiteral("iterations")).toInt(0);
    // For example, 100000 iterations with a 16-byte salt and a 32-byte hash are accepted, while 0
    // or 10000001 iterations make the item damaged.
    if (item.value(QStringLiteral("kind")).toString() != kKind || !salt || !hash ||
        salt.decoded.size() != kSaltBytes || hash.decoded.size() != kHashBytes ||
        parsed.iterations < 1 || parsed.iterations > kMaxIterations) {
        return std::nullopt;
    }
    parsed.salt = salt.decoded;
    parsed.hash = hash.decoded;
    return parsed;
}

bool writeStore(const QString& path, const StoreContents& previous, const QJsonArray& items) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        log(QStringLiteral("Error: cannot create the folder %1").arg(folder));
        return false;
    }
    // A file that could not be read is moved aside so its contents survive the overwrite. The
    // write goes ahead even if that move fails.
    if (previous.state == StoreContents::State::Unreadable) {
        keepUnreadableAside(path);
    }
    QSaveFile file(path);
    // The temporary file is restricted before anything is written to it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly)) {
        log(QStringLiteral("Error: cannot write the credential store %1").arg(path));
        // Dropping the temporary file leaves the existing store as it was.
        file.cancelWriting();
        return false;
    }
    QJsonObject root;
    root.insert(QStringLiteral("items"), items);
    // The write's result is not checked here; QSaveFile remembers a write error, so commit then
    // fails and the old file stays.
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        log(QStringLiteral("Error: cannot write the credential store %1").arg(path));
        return false;
    }
    return true;
}

// The item for service and account when it is there and well formed; logs a damaged one.
std::optional<PasswordHash> lookUp(const QString& path, const QString& service,
                                   const QString& account) {
    // If the file is damaged, readStore has already moved it aside and the empty item list gives
    // nullopt.
    const StoreContents contents = readStore(path);
    const qsizetype index = findItem(contents.items, service, account);
    if (index < 0) {
        return std::nullopt;
    }
    std::optional<PasswordHash> parsed = parseItem(contents.items.at(index).toObject());
    if (!parsed) {
        log(QStringLiteral("Error: the credential of %1/%2 in %3 is damaged; it reads as none")
                .arg(service, account, path));
        g_damageFound = true;
        // Asked for again it would be damage again: the file goes aside, the other items stay.
        QJsonArray rest = contents.items;
        rest.removeAt(index);
        // Passing Unreadable makes writeStore move the current file aside and write the remaining
        // items in its place. The result is ignored because the damage is already logged and
        // recorded.
        static_cast<void>(writeStore(path, {StoreContents::State::Unreadable, {}}, rest));
    }
    return parsed;
}

std::optional<QByteArray> derive(const CryptoLibrary& crypto, const QString& plain,
                                 const QByteArray& salt, int iterations) {
    QByteArray secret = plain.toUtf8();
    // The output is fixed at 32 bytes, the length parseItem requires of a stored hash.
    QByteArray out(kHashBytes, Qt::Uninitialized);
    const int ok = crypto.pbkdf2Hmac(secret.constData(), static_cast<int>(secret.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     static_cast<int>(salt.size()), iterations, crypto.sha256(),
                                     kHashBytes, reinterpret_cast<unsigned char*>(out.data()));
    // The password copy is wiped whether or not hashing succeeded.
    crypto.cleanse(secret.data(), static_cast<size_t>(secret.size()));
    if (ok != 1) {
        log(QStringLiteral("Error: cannot hash a password"));
        return std::nullopt;
    }
    return out;
}

}  // namespace

CredentialStore::CredentialStore() : CredentialStore(defaultFilePath()) {}

CredentialStore::CredentialStore(QString filePath, int iterations)
    : m_filePath(std::move(filePath)), m_iterations(iterations) {}

QString CredentialStore::defaultFilePath() {
    return Sandbox::preferencesPath() + QStringLiteral("/credentials.json");
}

bool CredentialStore::setPasswordHash(const QString& service, const QString& account,
                                      const QString& plain) {
    if (plain.isEmpty()) {
        log(QStringLiteral("Error: an empty password is not stored (%1/%2)").arg(service, account));
        return false;
    }
    // These are the same bounds parseItem applies, so the store never writes an item it would
    // refuse to read.
    if (m_iterations < 1 || m_iterations > kMaxIterations) {
        log(QStringLiteral("Error: %1 is no valid work factor for a password hash")
                .arg(m_iterations));
        return false;
    }
    const CryptoLibrary* functions = CryptoLibrary::instance();
    if (functions == nullptr) {
        return false;
    }
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (functions->randomBytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) {
        log(QStringLiteral("Error: no random salt for a password hash"));
        return false;
    }
    const std::optional<QByteArray> hash = derive(*functions, plain, salt, m_iterations);
    if (!hash) {
        return false;
    }
    QJsonObject item;
    item.insert(QStringLiteral("service"), service);
    item.insert(QStringLiteral("account"), account);
    item.insert(QStringLiteral("kind"), kKind);
    item.insert(QStringLiteral("iterations"), m_iterations);
    item.insert(QStringLiteral("salt"), QString::fromLatin1(salt.toBase64()));
    item.insert(QStringLiteral("hash"), QString::fromLatin1(hash->toBase64()));

    // The new item is built before the file is read. If that read finds damage, the file goes
    // aside and the item is written into an otherwise empty store.
    const StoreContents contents = readStore(m_filePath);
    QJsonArray items = contents.items;
    const qsizetype index = findItem(items, service, account);
    if (index < 0) {
        items.append(item);
    } else {
        // Replacing in place keeps the other items' order and avoids adding a second item for the
        // same key.
        items.replace(index, item);
    }
    return writeStore(m_filePath, contents, items);
}

bool CredentialStore::verifyPassword(const QString& service, const QString& account,
                                     const QString& plain) const {
    const std::optional<PasswordHash> stored = lookUp(m_filePath, service, account);
    // The library is fetched only when an item was found, so a missing or damaged item returns
    // false straight away.
    const CryptoLibrary* functions = stored ? CryptoLibrary::instance() : nullptr;
    if (functions == nullptr) {
        return false;
    }
    const std::optional<QByteArray> hash =
        derive(*functions, plain, stored->salt, stored->iterations);
    // The size test guards the fixed-length compare; the password matches only when the compare
    // returns 0.
    return hash && hash->size() == stored->hash.size() &&
           functions->constantTimeCompare(hash->constData(), stored->hash.constData(),
                                          static_cast<size_t>(kHashBytes)) == 0;
}

bool CredentialStore::hasItem(const QString& service, const QString& account) const {
    return lookUp(m_filePath, service, account).has_value();
}

bool CredentialStore::takeDamageFound() {
    // Reading and clearing in one step reports each record of damage to one caller only.
    return std::exchange(g_damageFound, false);
}

bool CredentialStore::removeItem(const QString& service, const QString& account) {
    const StoreContents contents = readStore(m_filePath);
    QJsonArray items = contents.items;
    const qsizetype index = findItem(items, service, account);
    // Having nothing to remove counts as success, and the file is not rewritten.
    if (index < 0) {
        return true;
    }
    items.removeAt(index);
    return writeStore(m_filePath, contents, items);
}

}  // namespace platform
