// UI tests of the resource-pack module against a fake resource server on 127.0.0.1: the server
// starts on a free port before each test and the module is pointed at it
// (PELMORA_RESOURCE_SERVER) until the test ends. Helpers wait for the event loop and list the
// sandbox's files, so a test can show that nothing was written.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>

#include "FakeResourceServer.h"
#include "support/PlatformTest.h"

namespace testsupport {

class ResourceServerTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    FakeResourceServer& server() { return *m_server; }

    // Runs the event loop until `done` answers true; false when `timeoutMs` passed first.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000);
    // Every file and link under the sandbox (relative paths, sorted), except the icon cache and
    // the preferences, which any screen may write.
    QStringList sandboxFiles() const;

private:
    std::unique_ptr<FakeResourceServer> m_server;
    QByteArray m_previousServer;
    bool m_hadPreviousServer = false;
};

}  // namespace testsupport
