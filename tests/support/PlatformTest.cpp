#include "support/PlatformTest.h"

#include <QCoreApplication>

#include "platform/core/Application.h"
#include "platform/ui/Animation.h"
#include "support/UiHelpers.h"

namespace testsupport {

void PlatformTest::SetUp() {
    m_previousHome = qgetenv("PELMORA_HOME");
    m_home = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_home->isValid());
    qputenv("PELMORA_HOME", m_home->path().toUtf8());
    platform::Animation::setInstant(true);
    // Links are recorded by the application (openedURLs) but never reach a browser or mailer.
    for (const char* scheme : {"http", "https", "mailto"}) {
        platform::Application::sharedApplication().registerSchemeHandler(
            QString::fromLatin1(scheme), [](const QUrl&) { return true; });
    }
}

void PlatformTest::TearDown() {
    settle();
    // Screens may hide the status bar; the next test starts with it shown.
    platform::Application::sharedApplication().setStatusBarHidden(false);
    if (m_previousHome.isEmpty()) {
        qunsetenv("PELMORA_HOME");
    } else {
        qputenv("PELMORA_HOME", m_previousHome);
    }
    m_home.reset();
}

QString PlatformTest::home() const {
    return m_home ? m_home->path() : QString();
}

platform::Window* UiTest::window() {
    if (!m_window) {
        m_window = std::make_unique<platform::Window>(1.0);
        m_window->makeKey();
        m_window->show();
    }
    return m_window.get();
}

void UiTest::TearDown() {
    m_window.reset();
    delete m_root.data();
    PlatformTest::TearDown();
}

}  // namespace testsupport
