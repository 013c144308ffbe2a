// The application's settings as one record: the hint and advertisement flags of the settings row
// (stored fields, written back by PubDBService), and values every instance shares because they
// live outside the object: the lock switch and photo size in user defaults, the lock password in
// the secure credential store.
//
// The lock password is never kept or handed out in the clear: it is stored as a salted hash and
// only checked (verifyProtectPass). A password that an earlier installation left in user defaults
// under SETTING_KEY_PROTECT_PASS is moved into the credential store, and the clear text removed,
// the first time any lock call runs. The lock can only be on while a password is stored: store
// the password first (setProtectPass), then switch the lock on (setHasPassProtect).
// Main thread only.
#pragma once

#include <QString>

class PubSettingDO {
public:
    static constexpr QLatin1String kHasPassProtectKey{"SETTING_KEY_HAS_PASS_PROTECT"};
    static constexpr QLatin1String kPhotoSizeKey{"SETTING_KEY_PHOTO_SIZE"};
    // Where earlier installations kept the lock password in the clear.
    static constexpr QLatin1String kLegacyProtectPassKey{"SETTING_KEY_PROTECT_PASS"};
    static constexpr qint64 kDefaultPhotoSizePixel = 1200;

    bool showHint() const { return m_showHint; }
    void setShowHint(bool showHint) { m_showHint = showHint; }
    bool hasAdvertisement() const { return m_hasAdvertisement; }
    void setHasAdvertisement(bool hasAdvertisement) { m_hasAdvertisement = hasAdvertisement; }

    // On only while the switch is on and a password is stored.
    bool hasPassProtect() const;
    // Switching on is refused (false, the lock stays off) unless a password is stored.
    [[nodiscard]] bool setHasPassProtect(bool hasPassProtect);

    // Absent, zero or negative values read as kDefaultPhotoSizePixel.
    qint64 photoSizePixel() const;
    void setPhotoSizePixel(qint64 photoSizePixel);

    // Stores a salted hash of text; an empty text removes the password and switches the lock
    // off. False when the store cannot be written: the previous password then stays.
    [[nodiscard]] bool setProtectPass(const QString& text);
    bool hasProtectPass() const;
    // True when text is the stored password; false when none is stored.
    [[nodiscard]] bool verifyProtectPass(const QString& text) const;

private:
    bool m_showHint = false;
    bool m_hasAdvertisement = false;
};
