// The device link's profile page: the nick name and gender peers receive for this device. Edits
// stay on the own record in memory until Save stores it. A saved name is trimmed; an empty one
// becomes the device's name, so peers never list a blank row. Main thread only.
#pragma once

#include <QString>

#include <array>
#include <memory>

#include "d2d/store/D2DUserInfoDO.h"
#include "platform/ui/ViewController.h"

namespace platform {
class BarButtonItem;
class Button;
class ImageView;
class Label;
class TextField;
class View;
}  // namespace platform

class ProfileViewController : public platform::ViewController {
    Q_OBJECT
public:
    // The gender buttons in order; their index is the stored UserSex ("0", "1", "2").
    static constexpr int kGenderButtonCount = 3;

    explicit ProfileViewController(QObject* parent = nullptr);

    // The selected gender button: "0" or no value the first, "1" the second, anything else the
    // third.
    int selectedGenderButton() const;
    // A gender button was tapped; an index outside the three changes nothing.
    void genderSegValueDidChange(int buttonIndex);
    void textFieldValueDidChange(const QString& text);
    QString nameFieldText() const { return m_nameFieldText; }
    void killKeyboardButtonAction();

    // Stores the record and shows the outcome on the activity display; false when the store
    // refused it.
    bool saveModifiedUserInfo();

    std::shared_ptr<D2DUserInfoDO> currentUserInfo() const { return m_currentUserInfo; }

    platform::TextField* nameField() const { return m_nameField; }
    platform::Button* genderButton(int index) const { return m_genderButtons.at(index); }
    platform::BarButtonItem* saveButton() const { return m_saveButton; }

    void viewWillAppear(bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // The selection of the gender buttons follows the record.
    void showGender();

    std::shared_ptr<D2DUserInfoDO> m_currentUserInfo;
    QString m_nameFieldText;
    platform::TextField* m_nameField = nullptr;
    std::array<platform::Button*, kGenderButtonCount> m_genderButtons{};
    std::array<platform::ImageView*, kGenderButtonCount> m_avatars{};
    platform::ImageView* m_textFieldBackground = nullptr;
    platform::Label* m_nameLabel = nullptr;
    platform::Label* m_genderLabel = nullptr;
    platform::View* m_genderContainer = nullptr;
    platform::BarButtonItem* m_saveButton = nullptr;
};
