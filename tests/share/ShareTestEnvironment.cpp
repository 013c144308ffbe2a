// Set-up of the sharing tests' process: the secret store is the private keyring session that the
// test run starts (never the user's own), the storage is the test run's local S3 server, and no
// request may leave the machine.
#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include "support/LoopbackOnlyNetwork.h"

namespace {

class ShareTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A test's run without a secret store gets a session bus that leads nowhere; its run
        // without a session bus gets none at all.
        if (qEnvironmentVariableIsSet("PELMORA_TEST_WITHOUT_SESSION_BUS")) {
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        } else {
            qputenv(
                "DBUS_SESSION_BUS_ADDRESS",
                QByteArray("unix:path=") + PELMORA_KEYRING_DIR +
                    (qEnvironmentVariableIsSet("PELMORA_TEST_WITHOUT_SECRET_STORE") ? "/no-bus.sock"
                                                                                    : "/bus.sock"));
        }
        testsupport::installLoopbackOnlyNetwork();
        // The local S3 server's address and keys, when the test run started one.
        QFile s3(QStringLiteral(PELMORA_S3_DIR "/s3.env"));
        if (s3.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : s3.readAll().split('\n')) {
                const qsizetype eq = line.indexOf('=');
                if (eq > 0) {
                    qputenv(line.left(eq).constData(), line.mid(eq + 1));
                }
            }
        }
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ShareTestEnvironment);

}  // namespace
