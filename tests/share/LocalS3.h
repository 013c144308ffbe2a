// The test run's local S3 server (scripts/s3-loopback.sh, started by ctest): whether it runs, and
// signed reads from it with curl's own signer, apart from the application's storage client.
#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

namespace sharetest {

// Why the storage tests cannot run here; empty when they can.
QString s3UnavailableReason();

// A signed GET of `pathAndQuery` under the server's address: the HTTP status and the body.
std::pair<int, QByteArray> s3Get(const QString& pathAndQuery);

// The object's body and whether its ACL grants everyone read access; an empty body and false
// when it is not stored.
std::pair<QByteArray, bool> s3Stored(const QString& bucket, const QString& key);

}  // namespace sharetest

#define SKIP_WITHOUT_S3()                                                       \
    if (const QString why = sharetest::s3UnavailableReason(); !why.isEmpty()) { \
        GTEST_SKIP() << why.toStdString();                                      \
    }
