// How a sharer reads an answer that did not succeed: status 500 and above is the service's own
// trouble; otherwise a JSON body's "error" text when it has one; otherwise no error text.
#pragma once

#include <QByteArray>
#include <QString>

class PstFailedPost {
public:
    PstFailedPost() = delete;

    // The error text to report (empty: a failure without error text).
    [[nodiscard]] static QString errorText(int status, const QByteArray& body);
};
