// A UI test whose maker's servers are a FakeMakerServer on 127.0.0.1: the notice server, the
// recommended-applications page and the recommendation request point at it while the test runs
// (the closed local port of TestMain afterwards). Store links ("itms-apps") open nothing and are
// recorded like web links; openedSince() reads what the test opened.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

#include "support/FakeMakerServer.h"
#include "support/PlatformTest.h"

namespace testsupport {

class MakerServerTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    FakeMakerServer& server() { return *m_server; }
    // A JSON answer.
    static FakeMakerServer::Answer json(const std::string& body, int status = 200);
    // The URLs the application opened since the test began.
    QList<QUrl> openedSince() const;
    // Runs the event loop until `done` holds; false after `timeoutMs`.
    [[nodiscard]] static bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000);

private:
    std::unique_ptr<FakeMakerServer> m_server;
    qsizetype m_openedBefore = 0;
    QHash<QByteArray, QByteArray> m_previous;
};

}  // namespace testsupport
