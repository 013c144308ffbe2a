/*
 * Setup points three environment settings at a fake server on loopback, registers a store-link
 * scheme handler that always succeeds, and notes how many URLs were opened before the test.
 * TearDown runs the base teardown first, then gives the settings back their saved values, removes
 * the handler and destroys the server last.
 */
#include "support/MakerServerTest.h"

#include <QTest>

#include "platform/core/Application.h"

namespace testsupport {
namespace {

const QList<QByteArray> kSettings = {"PELMORA_NOTICE_SERVER_URL", "PELMORA_FREE_APP_LIST_URL",
                                     "PELMORA_RECOMMEND_APP_URL"};

}  // namespace

void MakerServerTest::SetUp() {
    UiTest::SetUp();
    m_server = std::make_unique<FakeMakerServer>();
    // The ASSERT returns from SetUp, so when the server is not listening the settings are left
    // untouched.
    ASSERT_TRUE(m_server->isListening());
    const QByteArray base = m_server->baseUrl().toUtf8();
    for (const QByteArray& setting : kSettings) {
        // Values are saved before they are overwritten; qgetenv gives an empty array for an unset
        // setting, so such a setting comes back set to empty.
        m_previous.insert(setting, qgetenv(setting.constData()));
    }
    qputenv("PELMORA_NOTICE_SERVER_URL", base);
    qputenv("PELMORA_FREE_APP_LIST_URL", base + "/free/?c=list");
    qputenv("PELMORA_RECOMMEND_APP_URL", base + "/free/?c=app");
    platform::Application& application = platform::Application::sharedApplication();
    // The handler returns true for every URL, so store links count as opened without opening
    // anything.
    application.registerSchemeHandler(QStringLiteral("itms-apps"),
                                      [](const QUrl&) { return true; });
    // openedSince slices from this count, so URLs opened before the test are left out.
    m_openedBefore = application.openedURLs().size();
}

void MakerServerTest::TearDown() {
    // The base teardown runs while the settings still point at the fake server and the server is
    // still alive.
    UiTest::TearDown();
    for (auto it = m_previous.cbegin(); it != m_previous.cend(); ++it) {
        qputenv(it.key().constData(), it.value());
    }
    platform::Application::sharedApplication().unregisterSchemeHandler(QStringLiteral("itms-apps"));
    m_server.reset();
}

FakeMakerServer::Answer MakerServerTest::json(const std::string& body, int status) {
    FakeMakerServer::Answer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

QList<QUrl> MakerServerTest::openedSince() const {
    return platform::Application::sharedApplication().openedURLs().mid(m_openedBefore);
}

bool MakerServerTest::waitFor(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

}  // namespace testsupport
