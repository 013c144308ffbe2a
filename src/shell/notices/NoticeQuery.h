// The request address of the three maker-server notices: the stored base or the built-in one
// (the notice server's "/sys/appush/" with "c=<command>"), then "appid", "dt", "did", "lang",
// "ver" and "ct", each value percent-encoded. The device is named by the installation's random
// identifier, never by anything of the hardware.
#pragma once

#include <QLatin1String>
#include <QString>
#include <QUrl>

class NoticeQuery {
public:
    NoticeQuery() = delete;

    // 2 on a tablet, 1 otherwise (this application always runs as a phone).
    static int GET_CURRENT_DEVICE_TYPE() { return 1; }

    static QString defaultBase(QLatin1String command);
    // `storedBase` empty means the built-in base of `command`.
    [[nodiscard]] static QUrl requestURL(const QString& storedBase, QLatin1String command,
                                         const QString& identifier, qint64 counter);
};
