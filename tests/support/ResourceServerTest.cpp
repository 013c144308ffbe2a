/*
 * Gives each resource-pack UI test its own FakeResourceServer and points PELMORA_RESOURCE_SERVER
 * at it. On teardown the variable gets back its earlier value, or its absence.
 */
#include "support/ResourceServerTest.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

namespace testsupport {

void ResourceServerTest::SetUp() {
    UiTest::SetUp();
    m_server = std::make_unique<FakeResourceServer>();
    ASSERT_TRUE(m_server->start());
    // Whether the variable was set is kept apart from its value, so an unset variable is unset
    // again rather than set to empty.
    m_hadPreviousServer = qEnvironmentVariableIsSet("PELMORA_RESOURCE_SERVER");
    m_previousServer = qgetenv("PELMORA_RESOURCE_SERVER");
    qputenv("PELMORA_RESOURCE_SERVER", m_server->baseUrl().toUtf8());
}

void ResourceServerTest::TearDown() {
    // The UI is torn down while the server still answers. Then the server goes, and only after
    // that is the variable restored.
    UiTest::TearDown();
    m_server.reset();
    if (m_hadPreviousServer) {
        qputenv("PELMORA_RESOURCE_SERVER", m_previousServer);
    } else {
        qunsetenv("PELMORA_RESOURCE_SERVER");
    }
}

bool ResourceServerTest::waitFor(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

QStringList ResourceServerTest::sandboxFiles() const {
    const QDir root(home());
    QStringList files;
    QDirIterator it(home(), QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (!relative.startsWith(QLatin1String("Library/Caches/ImageCache/")) &&
            !relative.startsWith(QLatin1String("Library/Preferences/"))) {
            files.append(relative);
        }
    }
    files.sort();
    return files;
}

}  // namespace testsupport
