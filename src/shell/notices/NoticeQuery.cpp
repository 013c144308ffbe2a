/*
 * Builds each notice's request address from a stored or built-in base plus a fixed, ordered set of
 * parameters, joined by appendQuery.
 */
#include "shell/notices/NoticeQuery.h"

#include "platform/core/Bundle.h"
#include "platform/services/InstallationIdentifier.h"
#include "shell/notices/MakerServerRequest.h"
#include "shell/notices/MakerSettings.h"

// For command "push" this gives "<notice server>/sys/appush/?c=push"; the "?" makes appendQuery
// join the parameters with "&".
QString NoticeQuery::defaultBase(QLatin1String command) {
    return MakerSettings::noticeServerURL() + QStringLiteral("/sys/appush/?c=") + command;
}

QUrl NoticeQuery::requestURL(const QString& storedBase, QLatin1String command,
                             const QString& identifier, qint64 counter) {
    // A non-empty stored base is used as it stands, and `command` is then ignored; "dt" is always
    // 1 here.
    const QString base = storedBase.isEmpty() ? defaultBase(command) : storedBase;
    return MakerServerRequest::appendQuery(
        base, {
                  {QStringLiteral("appid"), identifier},
                  {QStringLiteral("dt"), QString::number(GET_CURRENT_DEVICE_TYPE())},
                  {QStringLiteral("did"), platform::InstallationIdentifier::value()},
                  {QStringLiteral("lang"), platform::localizedString(QStringLiteral("lang"))},
                  {QStringLiteral("ver"), MakerSettings::packageVersion()},
                  {QStringLiteral("ct"), QString::number(counter)},
              });
}
