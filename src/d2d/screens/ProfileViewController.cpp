/*
 * Builds the profile page by hand in loadView, then fills it in viewDidLoad from the own user
 * record returned by D2DLogicService. Name edits and gender taps write straight into that record,
 * and the typed name is also mirrored into m_nameFieldText. Nothing reaches the store until
 * saveModifiedUserInfo, which normalises the name, stores the record and reports the outcome on
 * the activity display. The gender buttons behave like radio buttons: showGender always recomputes
 * their selection from the record's UserSex rather than keeping it separately.
 */
#include "d2d/screens/ProfileViewController.h"

#include "d2d/screens/D2DScreenStyle.h"
#include "d2d/store/D2DLogicService.h"
#include "platform/core/Bundle.h"
#include "platform/services/DeviceFacts.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/PstActivityIndicator.h"

namespace {

// The page's layout on a phone, in a tab under a navigation bar (320 x 367 points).
const QRectF kNameLabelFrame(20, 16, 280, 22);
const QRectF kFieldBackgroundFrame(20, 42, 280, 40);
// The field sits inside its background, 10 points in on each side (30 to 290 within 20 to 300) and
// from y 50 to 76 within 42 to 82.
const QRectF kNameFieldFrame(30, 50, 260, 26);
const QRectF kGenderLabelFrame(20, 98, 280, 22);
const QRectF kGenderContainerFrame(20, 124, 280, 110);
// Avatars and buttons are centred on each gender column in loadView. A button top of 70 leaves 10
// points below a 60-point avatar.
constexpr qreal kAvatarSide = 60;
constexpr qreal kGenderButtonSide = 30;
constexpr qreal kGenderButtonTop = 70;

// Avatars in gender order: male, female, not disclosed.
const char* const kAvatarNames[] = {"man", "women", "wh"};

// Gives the two captions a shared look. The caller still adds each caption to the view.
platform::Label* makeCaption(const QRectF& frame, QObject* parent) {
    auto* label = new platform::Label(frame, parent);
    label->setFont(platform::Font::boldSystemFontOfSize(15));
    label->setTextColor(QColor(60, 60, 60));
    label->setBackgroundColor(Qt::transparent);
    return label;
}

}  // namespace

ProfileViewController::ProfileViewController(QObject* parent) : ViewController(parent) {}

void ProfileViewController::loadView() {
    ViewController::loadView();
    platform::View* root = view();
    root->setBackgroundColor(Qt::white);
    // A touch beside the field puts the keyboard away.
    auto* killKeyboard = new platform::Button(root->bounds(), root);
    killKeyboard->setAutoresizingMask(platform::View::FlexibleWidth |
                                      platform::View::FlexibleHeight);
    killKeyboard->addTarget(
        this, [this] { killKeyboardButtonAction(); }, platform::ControlEvent::TouchUpInside);
    // It is added before any other subview, so it lies underneath all of them and only gets
    // touches that miss every control.
    root->addSubview(killKeyboard);

    m_nameLabel = makeCaption(kNameLabelFrame, root);
    root->addSubview(m_nameLabel);
    m_textFieldBackground = new platform::ImageView(kFieldBackgroundFrame, root);
    root->addSubview(m_textFieldBackground);
    m_nameField = new platform::TextField(kNameFieldFrame, root);
    m_nameField->setFont(platform::Font::systemFontOfSize(17));
    // EditingChanged fires on each keystroke, so the record's name follows the field as it is
    // typed, before any save.
    m_nameField->addTarget(
        this, [this] { textFieldValueDidChange(m_nameField->text()); },
        platform::ControlEvent::EditingChanged);
    root->addSubview(m_nameField);
    m_genderLabel = makeCaption(kGenderLabelFrame, root);
    root->addSubview(m_genderLabel);

    m_genderContainer = new platform::View(kGenderContainerFrame, root);
    m_genderContainer->setAutoresizingMask(platform::View::FlexibleLeftMargin |
                                           platform::View::FlexibleRightMargin);
    root->addSubview(m_genderContainer);
    // The container is split into three equal columns of 280 / 3 ≈ 93.3 points. For example,
    // column 1's middle is 140, so its 30-point button spans x 125 to 155 and its avatar spans 110
    // to 170.
    const qreal column = kGenderContainerFrame.width() / kGenderButtonCount;
    for (int i = 0; i < kGenderButtonCount; ++i) {
        const qreal middle = column * (i + 0.5);
        m_avatars[i] = new platform::ImageView(
            QRectF(middle - kAvatarSide / 2, 0, kAvatarSide, kAvatarSide), m_genderContainer);
        m_genderContainer->addSubview(m_avatars[i]);
        m_genderButtons[i] =
            new platform::Button(QRectF(middle - kGenderButtonSide / 2, kGenderButtonTop,
                                        kGenderButtonSide, kGenderButtonSide),
                                 m_genderContainer);
        // i is captured by value, so each button reports its own index.
        m_genderButtons[i]->addTarget(
            this, [this, i] { genderSegValueDidChange(i); }, platform::ControlEvent::TouchUpInside);
        m_genderContainer->addSubview(m_genderButtons[i]);
    }
}

void ProfileViewController::viewDidLoad() {
    // loadUI
    const QImage idle = D2DScreenStyle::picture(QStringLiteral("wx_btn"));
    const QImage chosen = D2DScreenStyle::picture(QStringLiteral("wx_btn1"));
    // Every button gets the same two images. The Selected image marks the chosen gender once
    // showGender sets that state.
    for (int i = 0; i < kGenderButtonCount; ++i) {
        m_genderButtons[i]->setImageForState(idle, platform::ControlState::Normal);
        m_genderButtons[i]->setImageForState(chosen, platform::ControlState::Selected);
        m_avatars[i]->setImage(D2DScreenStyle::picture(QLatin1String(kAvatarNames[i])));
    }
    m_textFieldBackground->setImage(D2DScreenStyle::picture(QStringLiteral("mzk")));

    // The page works on this record for its whole life. With no record the name shows empty,
    // gender taps are ignored and Save returns false.
    m_currentUserInfo = D2DLogicService().getSelfUserInfo();
    m_saveButton = new platform::BarButtonItem(platform::localizedString(QStringLiteral("Save")),
                                               platform::BarButtonItem::Style::Done, this);
    m_saveButton->setTargetAction(this, [this] { saveModifiedUserInfo(); });
    navigationItem()->setRightBarButtonItem(m_saveButton);
    m_nameFieldText = m_currentUserInfo ? m_currentUserInfo->UserName() : QString();
    m_nameField->setText(m_nameFieldText);
    // This runs after loadView has made the buttons, so each button's selection is set from the
    // stored UserSex.
    showGender();
    setTitle(platform::localizedString(QStringLiteral("Profile")));
    m_nameLabel->setText(platform::localizedString(QStringLiteral("nick name")));
    m_genderLabel->setText(platform::localizedString(QStringLiteral("gender")));
}

void ProfileViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Each appearance puts the shared bar style back on this tab's navigation bar.
    D2DScreenStyle::applyBar(this);
}

int ProfileViewController::selectedGenderButton() const {
    const QString sex = m_currentUserInfo ? m_currentUserInfo->UserSex() : QString();
    if (sex.isEmpty() || sex == QLatin1String("0")) {
        return 0;
    }
    return sex == QLatin1String("1") ? 1 : 2;
}

void ProfileViewController::showGender() {
    const int chosen = selectedGenderButton();
    for (int i = 0; i < kGenderButtonCount; ++i) {
        // The null check is needed because a gender tap routed here before loadView finds the
        // array slots still value-initialised to nullptr.
        if (m_genderButtons[i]) {
            m_genderButtons[i]->setSelected(i == chosen);
        }
    }
}

void ProfileViewController::genderSegValueDidChange(int buttonIndex) {
    if (!m_currentUserInfo || buttonIndex < 0 || buttonIndex >= kGenderButtonCount) {
        return;
    }
    // The index is written as text, so the record holds "0", "1" or "2", and selectedGenderButton
    // maps it back to the same button.
    m_currentUserInfo->setUserSex(QString::number(buttonIndex));
    showGender();
}

void ProfileViewController::textFieldValueDidChange(const QString& text) {
    // This is kept even without a record, so the field and m_nameFieldText stay in step.
    m_nameFieldText = text;
    if (m_currentUserInfo) {
        m_currentUserInfo->setUserName(text);
    }
}

void ProfileViewController::killKeyboardButtonAction() {
    if (m_nameField) {
        m_nameField->resignFirstResponder();
    }
}

bool ProfileViewController::saveModifiedUserInfo() {
    if (!m_currentUserInfo) {
        return false;
    }
    // For example, "  Ann " is saved as "Ann", and "   " becomes the device name. The field is
    // rewritten so it shows exactly what was stored.
    QString name = m_nameFieldText.trimmed();
    if (name.isEmpty()) {
        name = platform::DeviceFacts::name();
    }
    m_nameFieldText = name;
    m_currentUserInfo->setUserName(name);
    if (m_nameField) {
        m_nameField->setText(name);
    }
    // The keyboard is put away and the outcome shown whether or not the store accepted the record.
    // After a failure the edits remain on the in-memory record for another try.
    const bool stored = D2DLogicService().updateUserInfo(*m_currentUserInfo);
    killKeyboardButtonAction();
    PstActivityIndicator::currentIndicator()->displayCompleted(platform::localizedString(
        stored ? QStringLiteral("MAIL_RESULT_saved") : QStringLiteral("D2D_profile_save_failed")));
    return stored;
}
