/*
 * Reads the local S3 server's state from files under PELMORA_S3_DIR and fetches objects with curl.
 * curl signs each request with SigV4, using the region, keys and endpoint from the PELMORA_S3_*
 * environment variables.
 */
#include "share/LocalS3.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "share/transport/PstS3Client.h"

namespace sharetest {

namespace {

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

}  // namespace

// A why-not file gives its own reason, and without s3.env the server never started. An empty
// string means the tests can run.
QString s3UnavailableReason() {
    QFile why(QStringLiteral(PELMORA_S3_DIR "/why-not"));
    if (why.open(QIODevice::ReadOnly)) {
        return QString::fromUtf8(why.readAll()).trimmed();
    }
    if (!QFile::exists(QStringLiteral(PELMORA_S3_DIR "/s3.env"))) {
        return QStringLiteral("the local S3 server was not started (run the tests through ctest)");
    }
    return {};
}

std::pair<int, QByteArray> s3Get(const QString& pathAndQuery) {
    QProcess curl;
    // -w appends a newline and the HTTP status after the body, which is split off below at the
    // last newline. The content hash header is that of an empty payload.
    curl.start(
        QStringLiteral("curl"),
        {QStringLiteral("-sS"), QStringLiteral("--max-time"), QStringLiteral("30"),
         QStringLiteral("-w"), QStringLiteral("\n%{http_code}"), QStringLiteral("-H"),
         QStringLiteral("x-amz-content-sha256: ") + QString::fromLatin1(PstS3Client::sha256Hex({})),
         QStringLiteral("--aws-sigv4"),
         QStringLiteral("aws:amz:%1:s3").arg(env("PELMORA_S3_REGION")), QStringLiteral("--user"),
         env("PELMORA_S3_ACCESS_KEY") + u':' + env("PELMORA_S3_SECRET_KEY"),
         env("PELMORA_S3_ENDPOINT") + pathAndQuery});
    // The wait is longer than curl's own 30-second limit, so curl normally ends first.
    EXPECT_TRUE(curl.waitForFinished(60000));
    QByteArray out = curl.readAllStandardOutput();
    const qsizetype cut = out.lastIndexOf('\n');
    const int status = out.mid(cut + 1).toInt();
    out.truncate(cut);
    return {status, out};
}

std::pair<QByteArray, bool> s3Stored(const QString& bucket, const QString& key) {
    const auto [status, body] = s3Get(u'/' + bucket + u'/' + key);
    // Any status but 200, including a missing object, gives an empty body and false.
    if (status != 200) {
        return {};
    }
    // moto answers anonymous requests with a server error while it checks signatures, so the
    // public read is read from the object's ACL.
    const QByteArray acl = s3Get(u'/' + bucket + u'/' + key + QStringLiteral("?acl=")).second;
    // Built once; whitespace between the grant's tags is allowed.
    static const QRegularExpression everyoneReads(
        QStringLiteral("AllUsers</URI>\\s*</Grantee>\\s*<Permission>READ</Permission>"));
    return {body, everyoneReads.match(QString::fromUtf8(acl)).hasMatch()};
}

}  // namespace sharetest
