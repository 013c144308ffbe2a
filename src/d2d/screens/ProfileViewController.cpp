#include "d2d/screens/ProfileViewController.h"

#include "d2d/store/D2DLogicService.h"
#include "platform/core/Bundle.h"
#include "platform/services/DeviceFacts.h"
#include "share/container/PstActivityIndicator.h"

void ProfileViewController::viewDidLoad() {
    m_currentUserInfo = D2DLogicService().getSelfUserInfo();
    m_nameFieldText = m_currentUserInfo->UserName();
}

int ProfileViewController::selectedGenderButton() const {
    const QString sex = m_currentUserInfo ? m_currentUserInfo->UserSex() : QString();
    if (sex.isEmpty() || sex == QLatin1String("0")) {
        return 0;
    }
    return sex == QLatin1String("1") ? 1 : 2;
}

void ProfileViewController::genderSegValueDidChange(int buttonIndex) {
    if (!m_currentUserInfo || buttonIndex < 0 || buttonIndex >= kGenderButtonCount) {
        return;
    }
    m_currentUserInfo->setUserSex(QString::number(buttonIndex));
}

void ProfileViewController::textFieldValueDidChange(const QString& text) {
    m_nameFieldText = text;
    if (m_currentUserInfo) {
        m_currentUserInfo->setUserName(text);
    }
}

bool ProfileViewController::saveModifiedUserInfo() {
    if (!m_currentUserInfo) {
        return false;
    }
    QString name = m_nameFieldText.trimmed();
    if (name.isEmpty()) {
        name = platform::DeviceFacts::name();
    }
    m_nameFieldText = name;
    m_currentUserInfo->setUserName(name);
    const bool stored = D2DLogicService().updateUserInfo(*m_currentUserInfo);
    PstActivityIndicator::currentIndicator()->displayCompleted(platform::localizedString(
        stored ? QStringLiteral("MAIL_RESULT_saved") : QStringLiteral("D2D_profile_save_failed")));
    return stored;
}
