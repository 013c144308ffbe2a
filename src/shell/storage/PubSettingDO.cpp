#include "shell/storage/PubSettingDO.h"

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/CredentialStore.h"

namespace {

// The credential store item that holds the lock password's hash.
constexpr QLatin1String kLockService("pelmora.lock");
constexpr QLatin1String kLockAccount("protectPass");

// Moves a clear-text password of an earlier installation into the credential store and removes
// the clear text. When the store cannot take it, the text stays for the next try.
void moveLegacyProtectPass() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QVariant legacy = defaults.objectForKey(PubSettingDO::kLegacyProtectPassKey);
    if (!legacy.isValid()) {
        return;
    }
    platform::CredentialStore store;
    const QString text = legacy.toString();
    // A password already in the store is newer than the clear text.
    if (!text.isEmpty() && !store.hasItem(kLockService, kLockAccount) &&
        !store.setPasswordHash(kLockService, kLockAccount, text)) {
        platform::log(
            QStringLiteral("Error: the lock password could not be moved into the "
                           "credential store; it is tried again on the next use"));
        return;
    }
    defaults.removeObjectForKey(PubSettingDO::kLegacyProtectPassKey);
    defaults.synchronize();  // the clear text leaves the disk now, not at exit
}

}  // namespace

bool PubSettingDO::hasPassProtect() const {
    moveLegacyProtectPass();
    if (!platform::UserDefaults::standard().boolForKey(kHasPassProtectKey)) {
        return false;
    }
    if (!hasProtectPass()) {
        platform::log(
            QStringLiteral("Error: the lock is switched on but no password is stored; "
                           "it stays off"));
        return false;
    }
    return true;
}

bool PubSettingDO::setHasPassProtect(bool hasPassProtect) {
    moveLegacyProtectPass();
    if (hasPassProtect && !hasProtectPass()) {
        platform::log(
            QStringLiteral("Error: the lock cannot be switched on before a password is "
                           "stored"));
        return false;
    }
    platform::UserDefaults::standard().setBoolForKey(hasPassProtect, kHasPassProtectKey);
    return true;
}

qint64 PubSettingDO::photoSizePixel() const {
    const qint64 size = platform::UserDefaults::standard().integerForKey(kPhotoSizeKey);
    return size > 0 ? size : kDefaultPhotoSizePixel;
}

void PubSettingDO::setPhotoSizePixel(qint64 photoSizePixel) {
    platform::UserDefaults::standard().setIntegerForKey(photoSizePixel, kPhotoSizeKey);
}

bool PubSettingDO::setProtectPass(const QString& text) {
    moveLegacyProtectPass();
    platform::CredentialStore store;
    if (text.isEmpty()) {
        if (!store.removeItem(kLockService, kLockAccount)) {
            return false;
        }
        platform::UserDefaults::standard().setBoolForKey(false, kHasPassProtectKey);
    } else if (!store.setPasswordHash(kLockService, kLockAccount, text)) {
        return false;
    }
    // A clear text the move above could not take is outdated now.
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (defaults.objectForKey(kLegacyProtectPassKey).isValid()) {
        defaults.removeObjectForKey(kLegacyProtectPassKey);
        defaults.synchronize();
    }
    return true;
}

bool PubSettingDO::hasProtectPass() const {
    moveLegacyProtectPass();
    return platform::CredentialStore().hasItem(kLockService, kLockAccount);
}

bool PubSettingDO::verifyProtectPass(const QString& text) const {
    moveLegacyProtectPass();
    return platform::CredentialStore().verifyPassword(kLockService, kLockAccount, text);
}
