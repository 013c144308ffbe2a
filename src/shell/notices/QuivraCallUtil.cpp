/*
 * Hands off to the maker's other applications through their URL schemes, using one shared
 * instance. Each call first checks that the caller's own scheme is a plain scheme name and builds
 * the target URLs. It then opens the first one the system can open, or shows an alert. showAlert's
 * result is kept in the matching QPointer, so alertViewClickedButtonAtIndex can tell which store
 * page an OK should open. Pictures pass through CallFromUrlUtil's operation image in both
 * directions.
 */
#include "shell/notices/QuivraCallUtil.h"

#include <QRegularExpression>
#include <QUrl>

#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "shell/handover/CallFromUrlUtil.h"
#include "shell/notices/MakerSettings.h"

namespace {

bool isSchemeName(const QString& scheme) {
    // The first character must be a letter, so a value containing ":" or a space, or an empty one,
    // is refused before it reaches a URL.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    return form.match(scheme).hasMatch();
}

QUrl handOverUrl(const char* editorScheme, const QString& selfAppUrl) {
    // For editor scheme "DornvaleNew" and own scheme "myapp", this gives "DornvaleNew:myapp:op".
    return QUrl(QStringLiteral("%1:%2:op").arg(QLatin1String(editorScheme), selfAppUrl));
}

}  // namespace

QuivraCallUtil& QuivraCallUtil::sharedManager() {
    // Lives until the process ends.
    static QuivraCallUtil* instance = new QuivraCallUtil;
    return *instance;
}

void QuivraCallUtil::callVelkWithImageAndSelfAppUrl(const QImage& image,
                                                    const QString& selfAppUrl) {
    if (!isSchemeName(selfAppUrl)) {
        platform::log(
            QStringLiteral("Error: \"%1\" is not a scheme to be answered on").arg(selfAppUrl));
        return;
    }
    const QUrl freeNew = handOverUrl("DornvaleNew", selfAppUrl);
    const QUrl freeOld = handOverUrl("Dornvale", selfAppUrl);
    const QUrl paidNew = handOverUrl("HarnelNew", selfAppUrl);
    const QUrl paidOld = handOverUrl("Harnel", selfAppUrl);
    // The picture is saved before the checks, so it is stored even when only an alert follows.
    CallFromUrlUtil::saveOperationImage(image);

    platform::Application& application = platform::Application::sharedApplication();
    // The order decides: the paid new editor wins over the free new one. An old edition brings its
    // update alert only when no new edition answers, and the free old edition is checked before
    // the paid old one. With none installed, the free editor's download alert appears.
    if (application.canOpenURL(paidNew)) {
        application.openURL(paidNew);
    } else if (application.canOpenURL(freeNew)) {
        application.openURL(freeNew);
    } else if (application.canOpenURL(freeOld)) {
        m_updateFreeAlert = showAlert(QStringLiteral("UpdateVelk"));
    } else if (application.canOpenURL(paidOld)) {
        m_updatePayedAlert = showAlert(QStringLiteral("UpdateVelkP"));
    } else {
        m_downloadFreeAlert = showAlert(QStringLiteral("DownloadVelk"));
    }
}

void QuivraCallUtil::callQuivraShareWithSelfAppUrl(const QString& selfAppUrl) {
    if (!isSchemeName(selfAppUrl)) {
        platform::log(
            QStringLiteral("Error: \"%1\" is not a scheme to be answered on").arg(selfAppUrl));
        return;
    }
    // Unlike the editor hand-over, there is no ":op" suffix here: "QUIVRA:myapp".
    const QUrl quivra(QStringLiteral("QUIVRA:%1").arg(selfAppUrl));
    platform::Application& application = platform::Application::sharedApplication();
    if (application.canOpenURL(quivra)) {
        application.openURL(quivra);
        return;
    }
    m_downloadQuivraAlert = showAlert(QStringLiteral("DownloadQuivraShare"));
}

void QuivraCallUtil::upgradeToVelk() {
    platform::Application::sharedApplication().openURL(MakerSettings::freeEditorStoreURL());
}

QImage QuivraCallUtil::getResultImage() {
    return CallFromUrlUtil::getOperationImage();
}

// Cancel is index 0 and OK is index 1; this object is the delegate, so every alert's answer comes
// back to alertViewClickedButtonAtIndex.
platform::AlertView* QuivraCallUtil::showAlert(const QString& messageKey) {
    using platform::localizedString;
    auto* alert = new platform::AlertView(localizedString(QStringLiteral("UpdateTitle")),
                                          localizedString(messageKey), this,
                                          localizedString(QStringLiteral("AlertCancel")),
                                          {localizedString(QStringLiteral("AlertOK"))});
    alert->show();
    return alert;
}

void QuivraCallUtil::alertViewClickedButtonAtIndex(platform::AlertView* alertView,
                                                   int buttonIndex) {
    // Only OK on a known alert opens a page.
    if (buttonIndex != 1 || alertView == nullptr) {
        return;
    }
    QUrl page;
    // Alerts are told apart by comparing the pointer with the last alert of each kind. The free
    // editor's update alert and its download alert both lead to the free editor's store page. An
    // alert that is no longer the last of its kind matches nothing and opens nothing.
    if (alertView == m_updateFreeAlert || alertView == m_downloadFreeAlert) {
        page = MakerSettings::freeEditorStoreURL();
    } else if (alertView == m_updatePayedAlert) {
        page = MakerSettings::paidEditorStoreURL();
    } else if (alertView == m_downloadQuivraAlert) {
        page = MakerSettings::quivraStoreURL();
    } else {
        return;
    }
    platform::Application::sharedApplication().openURL(page);
}
