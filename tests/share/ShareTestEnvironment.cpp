// Set-up of the sharing tests' process: the secret store is the private keyring session that the
// test run starts (never the user's own), and no request may leave the machine.
#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include "support/LoopbackOnlyNetwork.h"

namespace {

class ShareTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QByteArray("unix:path=") + PELMORA_KEYRING_DIR "/bus.sock");
        testsupport::installLoopbackOnlyNetwork();
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ShareTestEnvironment);

}  // namespace
