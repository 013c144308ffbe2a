/*
 * Exercises CredentialStore, which keeps salted password hashes per service and account pair in a
 * JSON file with an "items" array. Each test builds a store on a file under the fixture's home
 * folder with a low work factor. It changes passwords through setPasswordHash and removeItem, then
 * reads the file directly or plants damaged content to check what hasItem and verifyPassword
 * report. The damage cases also check three things: the unreadable file is copied to a
 * ".unreadable" sibling with owner-only permissions, a log line mentions the damage, and the
 * static takeDamageFound record is set once and cleared by reading it.
 */
#include "platform/services/CredentialStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

using platform::CredentialStore;

// Most tests use this item; "other" serves as a second account or service to show that items are
// kept apart.
const QString kService = QStringLiteral("lock");
const QString kAccount = QStringLiteral("owner");
// Every permission bit beyond the owner's, so a file's permissions masked with this give 0 only
// when the file is owner-only.
constexpr QFileDevice::Permissions kGroupOrOther =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// The helpers read and write the store file without going through CredentialStore, so tests can
// inspect the stored JSON or plant damaged bytes.
class CredentialStoreTest : public testsupport::PlatformTest {
protected:
    // A small work factor keeps the tests fast; the default is checked once below.
    CredentialStore store() const { return CredentialStore(path(), 1000); }
    QString path() const { return home() + QStringLiteral("/credentials.json"); }
    // A file that can't be opened reads as empty bytes, which contain nothing.
    QByteArray fileBytes() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Truncate replaces the old contents, so each damage case starts from exactly its own bytes.
    void writeFile(const QByteArray& bytes) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Gives the single stored item, or an empty object when the file holds zero or several items
    // or is not a JSON object; field lookups on an empty object give empty values, so the checks
    // on it then fail.
    QJsonObject onlyItem() const {
        const QJsonArray items =
            QJsonDocument::fromJson(fileBytes()).object().value(QStringLiteral("items")).toArray();
        return items.size() == 1 ? items.first().toObject() : QJsonObject();
    }
};

TEST_F(CredentialStoreTest, VerifiesTheStoredPasswordOnlyForItsOwnItem) {
    CredentialStore credentials = store();
    // A fresh store has no file yet, so both lookups simply report nothing.
    EXPECT_FALSE(credentials.hasItem(kService, kAccount));
    EXPECT_FALSE(credentials.verifyPassword(kService, kAccount, QStringLiteral("1234")));

    ASSERT_TRUE(credentials.setPasswordHash(kService, kAccount, QStringLiteral("1234")));
    EXPECT_TRUE(credentials.hasItem(kService, kAccount));
    EXPECT_TRUE(credentials.verifyPassword(kService, kAccount, QStringLiteral("1234")));
    // The near misses are one changed digit, a shorter and a longer string, the empty string, and
    // a leading space, so only an exact match verifies and nothing is trimmed.
    for (const char* wrong : {"1235", "123", "12345", "", " 1234"}) {
        EXPECT_FALSE(credentials.verifyPassword(kService, kAccount, QString::fromLatin1(wrong)))
            << wrong;
    }
    // Both service and account must match: the right password under a different account or a
    // different service is refused.
    EXPECT_FALSE(
        credentials.verifyPassword(kService, QStringLiteral("other"), QStringLiteral("1234")));
    EXPECT_FALSE(
        credentials.verifyPassword(QStringLiteral("other"), kAccount, QStringLiteral("1234")));

    // A new password replaces the old one; another item stays as it was.
    ASSERT_TRUE(
        credentials.setPasswordHash(kService, QStringLiteral("other"), QStringLiteral("ключ 🔑")));
    ASSERT_TRUE(credentials.setPasswordHash(kService, kAccount, QStringLiteral("9876")));
    EXPECT_FALSE(credentials.verifyPassword(kService, kAccount, QStringLiteral("1234")));
    EXPECT_TRUE(credentials.verifyPassword(kService, kAccount, QStringLiteral("9876")));
    // The second item's non-ASCII password still verifies after the first item was replaced.
    EXPECT_TRUE(
        credentials.verifyPassword(kService, QStringLiteral("other"), QStringLiteral("ключ 🔑")));

    ASSERT_TRUE(credentials.removeItem(kService, kAccount));
    EXPECT_FALSE(credentials.hasItem(kService, kAccount));
    EXPECT_FALSE(credentials.verifyPassword(kService, kAccount, QStringLiteral("9876")));
    EXPECT_TRUE(credentials.hasItem(kService, QStringLiteral("other")));
    // Removing an item that is already gone still reports success.
    EXPECT_TRUE(credentials.removeItem(kService, kAccount)) << "nothing left to remove";
}

TEST_F(CredentialStoreTest, KeepsASaltedHashOnlyInAnOwnerOnlyFile) {
    CredentialStore credentials = store();
    ASSERT_TRUE(credentials.setPasswordHash(kService, kAccount, QStringLiteral("4711")));
    // The mode is checked right after the first write, when the file is created.
    EXPECT_EQ(QFile(path()).permissions() & kGroupOrOther, 0);
    EXPECT_FALSE(fileBytes().contains("4711"));
    const QString firstHash = onlyItem().value(QStringLiteral("hash")).toString();
    // The hash decodes from base64 to 32 bytes and the salt to 16; the "salt too short" damage
    // case below depends on the reader checking this length.
    EXPECT_EQ(QByteArray::fromBase64(firstHash.toLatin1()).size(), 32);
    EXPECT_EQ(QByteArray::fromBase64(onlyItem().value(QStringLiteral("salt")).toString().toLatin1())
                  .size(),
              16);

    // The same password hashes differently each time: the salt is fresh.
    ASSERT_TRUE(credentials.setPasswordHash(kService, kAccount, QStringLiteral("4711")));
    EXPECT_NE(onlyItem().value(QStringLiteral("hash")).toString(), firstHash);
    // The rewrite keeps the owner-only mode and still stores no plaintext.
    EXPECT_EQ(QFile(path()).permissions() & kGroupOrOther, 0);
    EXPECT_FALSE(fileBytes().contains("4711"));
}

TEST_F(CredentialStoreTest, TightensAFileOpenedUpToOthersOnTheNextRead) {
    CredentialStore credentials = store();
    ASSERT_TRUE(credentials.setPasswordHash(kService, kAccount, QStringLiteral("1234")));
    // Opens the file to group and others for reading from outside the store.
    ASSERT_TRUE(QFile::setPermissions(
        path(), QFile(path()).permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Capture starts before the read so the warning it logs can be checked.
    LogCapture capture;
    EXPECT_TRUE(credentials.verifyPassword(kService, kAccount, QStringLiteral("1234")));
    // A read alone, with no write, brings the mode back to owner-only.
    EXPECT_EQ(QFile(path()).permissions() & kGroupOrOther, 0);
    EXPECT_TRUE(capture.contains(QStringLiteral("readable by its owner only")));
}

TEST_F(CredentialStoreTest, NewHashesUseTheDefaultWorkFactorInTheSandbox) {
    // Only a lower bound is fixed here.
    EXPECT_GE(CredentialStore::kDefaultIterations, 100'000);
    // The default-constructed store uses the default path and work factor, so this is the one slow
    // hash in these tests.
    CredentialStore credentials;
    EXPECT_EQ(credentials.filePath(),
              platform::Sandbox::preferencesPath() + QStringLiteral("/credentials.json"));
    ASSERT_TRUE(credentials.setPasswordHash(kService, kAccount, QStringLiteral("1234")));
    QFile file(credentials.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject item = QJsonDocument::fromJson(file.readAll())
                                 .object()
                                 .value(QStringLiteral("items"))
                                 .toArray()
                                 .first()
                                 .toObject();
    // Each item records its own iteration count, which is read back on verifying; a count of 0
    // counts as damage below.
    EXPECT_EQ(item.value(QStringLiteral("iterations")).toInt(),
              CredentialStore::kDefaultIterations);
    EXPECT_TRUE(credentials.verifyPassword(kService, kAccount, QStringLiteral("1234")));
}

TEST_F(CredentialStoreTest, DamagedFilesReadAsHoldingNothing) {
    // A well-formed store to damage item by item.
    ASSERT_TRUE(store().setPasswordHash(kService, kAccount, QStringLiteral("1234")));
    const QJsonObject good = onlyItem();
    // Copies the good item with one field replaced and wraps it in a new root, so each case breaks
    // exactly one thing.
    const auto withItem = [&good](const QString& field, const QJsonValue& value) {
        QJsonObject item = good;
        item.insert(field, value);
        QJsonObject root;
        root.insert(QStringLiteral("items"), QJsonArray{item});
        return QJsonDocument(root).toJson();
    };
    // Damage covers the whole file (empty, not JSON, a JSON array as root, items not a list) and
    // single fields of the item (short salt, non-base64 hash, iterations of 0 or 2'000'000'000, an
    // unknown kind); every case must read as an absent item and log "damaged".
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"not JSON", QByteArray("\x01\xff{items: [")},
        {"a JSON array", QByteArray("[1, 2]")},
        {"items not a list", QByteArray(R"({"items": {"service": "lock"}})")},
        {"salt too short", withItem(QStringLiteral("salt"), QStringLiteral("AAAA"))},
        {"hash not base64", withItem(QStringLiteral("hash"), QStringLiteral("%%%"))},
        {"no work factor", withItem(QStringLiteral("iterations"), 0)},
        {"huge work factor", withItem(QStringLiteral("iterations"), 2'000'000'000)},
        {"unknown kind", withItem(QStringLiteral("kind"), QStringLiteral("md5"))},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        writeFile(damaged.bytes);
        LogCapture capture;
        // A new store and capture per case, so each case is read and its log checked on its own.
        CredentialStore credentials = store();
        EXPECT_FALSE(credentials.hasItem(kService, kAccount));
        EXPECT_FALSE(credentials.verifyPassword(kService, kAccount, QStringLiteral("1234")));
        EXPECT_TRUE(capture.contains(QStringLiteral("damaged")));
    }
}

TEST_F(CredentialStoreTest, WritingOverADamagedFileKeepsItAside) {
    writeFile("not a store");
    LogCapture capture;
    CredentialStore credentials = store();
    // Writing over an unreadable file succeeds, leaving a store that holds only the new item.
    ASSERT_TRUE(credentials.setPasswordHash(kService, kAccount, QStringLiteral("1234")));
    EXPECT_TRUE(credentials.verifyPassword(kService, kAccount, QStringLiteral("1234")));
    // The old bytes survive unchanged in a sibling file with ".unreadable" appended, which is also
    // owner-only.
    QFile aside(path() + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("not a store"));
    EXPECT_EQ(aside.permissions() & kGroupOrOther, 0);
}

TEST_F(CredentialStoreTest, DamageIsRecordedOnceAndTheDamagedFileKeptAsideAtOnce) {
    ASSERT_TRUE(store().setPasswordHash(kService, QStringLiteral("other"), QStringLiteral("5678")));
    // Two separate store objects write to the same file, and the second keeps the first's item:
    // "other" is item 0 and the owner is item 1.
    ASSERT_TRUE(store().setPasswordHash(kService, kAccount, QStringLiteral("1234")));
    const QByteArray twoItems = fileBytes();
    QJsonObject root = QJsonDocument::fromJson(twoItems).object();
    QJsonArray items = root.value(QStringLiteral("items")).toArray();
    // Only the owner item's salt is shortened, so "other" stays well-formed.
    QJsonObject lock = items.at(1).toObject();
    lock.insert(QStringLiteral("salt"), QStringLiteral("AAAA"));
    items.replace(1, lock);
    root.insert(QStringLiteral("items"), items);
    const struct {
        const char* name;
        QByteArray bytes;
        bool otherKept;  // the well-formed item still there afterwards
    } cases[] = {
        {"not JSON", QByteArray("\x01\xff{items: ["), false},
        {"empty file", QByteArray(), false},
        {"the asked item malformed", QJsonDocument(root).toJson(), true},
    };
    LogCapture capture;
    // Drops any record left by earlier tests, so the first take in the loop reflects only that
    // case.
    static_cast<void>(CredentialStore::takeDamageFound());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.bytes);
        CredentialStore credentials = store();
        EXPECT_FALSE(credentials.hasItem(kService, kAccount));
        // The first take reports the damage and resets the record, so a second take is false.
        EXPECT_TRUE(CredentialStore::takeDamageFound());
        EXPECT_FALSE(CredentialStore::takeDamageFound()) << "the record is taken";
        // The copy aside exists right after the read, before any write, and holds the exact bytes
        // found, even when the file is empty.
        QFile aside(path() + QStringLiteral(".unreadable"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.bytes);
        EXPECT_EQ(aside.permissions() & kGroupOrOther, 0);

        // Read again, the store is merely without the item: nothing more to report.
        EXPECT_FALSE(credentials.verifyPassword(kService, kAccount, QStringLiteral("1234")));
        // When the whole file was unreadable, no item survives; when only the asked item was
        // malformed, "other" still verifies.
        EXPECT_EQ(
            credentials.verifyPassword(kService, QStringLiteral("other"), QStringLiteral("5678")),
            c.otherKept);
        EXPECT_FALSE(CredentialStore::takeDamageFound());
    }
    // Sound and missing stores record nothing.
    writeFile(twoItems);
    // The restored two-item file reads normally again.
    EXPECT_TRUE(store().hasItem(kService, kAccount));
    ASSERT_TRUE(QFile::remove(path()));
    // A missing file means the item is absent, which is not damage.
    EXPECT_FALSE(store().hasItem(kService, kAccount));
    EXPECT_FALSE(CredentialStore::takeDamageFound());
}

TEST_F(CredentialStoreTest, RefusesEmptyPasswordsAndUnwritablePlacesKeepingWhatWasStored) {
    CredentialStore credentials = store();
    ASSERT_TRUE(credentials.setPasswordHash(kService, kAccount, QStringLiteral("1234")));
    LogCapture capture;
    // An empty password is refused, and the stored hash of "1234" stays in place.
    EXPECT_FALSE(credentials.setPasswordHash(kService, kAccount, QString()));
    EXPECT_TRUE(credentials.verifyPassword(kService, kAccount, QStringLiteral("1234")));

    // The store's folder is a file: nothing can be written there.
    QFile blocker(home() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a regular file, so its folder can never be created.
    CredentialStore nowhere(blocker.fileName() + QStringLiteral("/credentials.json"), 1000);
    EXPECT_FALSE(nowhere.setPasswordHash(kService, kAccount, QStringLiteral("1234")));
    EXPECT_FALSE(nowhere.hasItem(kService, kAccount));
    // The failure is logged with "Error" in the message.
    EXPECT_TRUE(capture.contains(QStringLiteral("Error")));
}

}  // namespace
