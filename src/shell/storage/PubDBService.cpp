/*
 * Reads every row of pelmora_setting into PubSettingDO objects holding two flags. It writes both
 * flags back, as the texts "1" or "0", to the row with pid 1.
 */
#include "shell/storage/PubDBService.h"

#include <QVariantMap>

#include "shell/storage/PubSettingDO.h"

namespace {

// The integer value of a column as the settings row may hold it: a number, a numeric text
// (fractions cut off), or NULL/missing (0).
qint64 integerValue(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::Double:
            return static_cast<qint64>(value.toDouble());
        case QMetaType::QString: {
            const QString text = value.toString().trimmed();
            bool isInteger = false;
            const qint64 number = text.toLongLong(&isInteger);
            return isInteger ? number : static_cast<qint64>(text.toDouble());
        }
        default:
            return 0;
    }
}

QString flagText(bool flag) {
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

// A failed query gives an empty list, the same as a table with no rows. Otherwise there is one
// object per row, in the order the query returns them.
QList<std::shared_ptr<PubSettingDO>> PubDBService::getSettingInfo() {
    QList<std::shared_ptr<PubSettingDO>> settings;
    const std::optional<SqlRows> rows =
        executeQueryArguments(QStringLiteral("select * from pelmora_setting"), {});
    if (!rows) {
        return settings;
    }
    for (const QVariantMap& row : *rows) {
        auto setting = std::make_shared<PubSettingDO>();
        // A flag is set when the column's integer value is not zero, so 0, NULL or a missing
        // column all read as off.
        setting->setHasAdvertisement(
            integerValue(row.value(QStringLiteral("show_advertisement"))) != 0);
        setting->setShowHint(integerValue(row.value(QStringLiteral("show_hint"))) != 0);
        settings.append(std::move(setting));
    }
    return settings;
}

bool PubDBService::updateSettinginfo(const PubSettingDO& settingDO) {
    // The arguments follow the order of the "?" marks: show_hint first, then show_advertisement.
    return executeNonQueryArguments(
        QStringLiteral("update pelmora_setting set show_hint = ?, show_advertisement = ? where "
                       "pid = 1"),
        {flagText(settingDO.showHint()), flagText(settingDO.hasAdvertisement())});
}
