// SocialAnswer: how the Facebook and Renren clients read a service's answer body. A pure
// function: bytes in, the parsed answer (a map or a list) or an error text out. Both services
// answer JSON; a refusal comes as {"error": {"message": …}}, {"error": "…"} or
// {"error_code": …, "error_msg": …}; a bare "true" or "false" is an older method's yes or no; a
// bare string or number is kept under "result". A body longer than kMaxBytes is refused before it
// is decoded, and an error text longer than kMaxErrorLength is cut, so a hostile service can put
// neither a huge document nor a page of text in front of the user. Any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct SocialAnswer {
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxErrorLength = 200;

    QVariant result;  // a QVariantMap or a QVariantList when the answer was read
    QString error;    // empty when the answer was read

    bool isRead() const { return error.isEmpty(); }

    // `status` is the HTTP status (a status of 400 and above is a refusal even without an error
    // shape).
    [[nodiscard]] static SocialAnswer read(int status, const QByteArray& body);
};
