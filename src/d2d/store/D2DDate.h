// The date texts of the device link's records, in the device's time zone: the long form
// "yyyy-MM-dd HH:mm:ss" (message and record dates) and the short form "yyyy-MM-dd". Any thread.
#pragma once

#include <QDateTime>
#include <QString>

namespace D2DDate {

[[nodiscard]] QString formatToLongDate(const QDateTime& date);
[[nodiscard]] QString formatToShortDate(const QDateTime& date);
// The date moved forward by that many years, months, days, hours, minutes and seconds.
[[nodiscard]] QDateTime getDateFromDateWithYearWithMonthWithDayWithHourWithMinuteWithSecond(
    const QDateTime& date, int years, int months, int days, int hours, int minutes, int seconds);

}  // namespace D2DDate
