// The device link's profile page: the nick name and gender peers receive for this device. Edits
// stay on the own record in memory until Save stores it. A saved name is trimmed; an empty one
// becomes the device's name, so peers never list a blank row. Main thread only.
#pragma once

#include <QString>

#include <memory>

#include "d2d/store/D2DUserInfoDO.h"

class ProfileViewController {
public:
    // The gender buttons in order; their index is the stored UserSex ("0", "1", "2").
    static constexpr int kGenderButtonCount = 3;

    // Reads the own record (made on first use) into the page.
    void viewDidLoad();

    // The selected gender button: "0" or no value the first, "1" the second, anything else the
    // third.
    int selectedGenderButton() const;
    // A gender button was tapped; an index outside the three changes nothing.
    void genderSegValueDidChange(int buttonIndex);
    void textFieldValueDidChange(const QString& text);
    QString nameFieldText() const { return m_nameFieldText; }

    // Stores the record and shows the outcome on the activity display; false when the store
    // refused it.
    bool saveModifiedUserInfo();

    std::shared_ptr<D2DUserInfoDO> currentUserInfo() const { return m_currentUserInfo; }

private:
    std::shared_ptr<D2DUserInfoDO> m_currentUserInfo;
    QString m_nameFieldText;
};
