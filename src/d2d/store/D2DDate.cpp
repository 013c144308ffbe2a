/*
 * Formats dates as local-time text and shifts a date by calendar and clock amounts.
 */
#include "d2d/store/D2DDate.h"

namespace D2DDate {

QString formatToLongDate(const QDateTime& date) {
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString formatToShortDate(const QDateTime& date) {
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QDateTime getDateFromDateWithYearWithMonthWithDayWithHourWithMinuteWithSecond(
    const QDateTime& date, int years, int months, int days, int hours, int minutes, int seconds) {
    // The calendar parts apply first, so 31 January plus one month clamps to February's last day.
    // The clock parts then add as one 64-bit count of seconds.
    return date.addYears(years).addMonths(months).addDays(days).addSecs(
        qint64(hours) * 3600 + qint64(minutes) * 60 + seconds);
}

}  // namespace D2DDate
