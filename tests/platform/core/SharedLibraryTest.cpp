/*
 * Tests SharedLibrary: modulePath picks where a module file is loaded from, open loads a library,
 * and resolve binds one symbol to a typed function pointer. Each ModulePathTest case creates empty
 * files in the build tree and beside the executable, as its PathCase says. It then checks which
 * path modulePath returns, given a build-tree path and an install path that cannot exist. Failures
 * are checked through the error text that open and resolve fill.
 */
#include "platform/core/SharedLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

// Where a module is looked for, in order: the build tree, ../lib/pelmora beside the executable,
// the install prefix. Each case says which of the first two places hold the file.
struct PathCase {
    // Becomes the instantiated test's name.
    const char* name;
    bool built;
    bool beside;
    // Which of the three places modulePath must return.
    enum class Found { Built, Beside, Installed } found;
};

class ModulePathTest : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_buildTree.isValid());
        // The pid in the name keeps concurrent test processes apart in the shared folder beside
        // the executable; pid 4321 gives libpelmora_path_test_4321.so.
        m_fileName =
            QStringLiteral("libpelmora_path_test_%1.so").arg(QCoreApplication::applicationPid());
        m_built = m_buildTree.filePath(m_fileName);
        // The folder stays: cases of other test processes may be using it at the same time.
        m_beside = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/../lib/pelmora/") + m_fileName);
    }
    // Only the file beside the executable is removed here; the build-tree copy goes with its
    // temporary folder.
    void TearDown() override { QFile::remove(m_beside); }
    // Only the file's existence matters, so it stays empty. Its parent folder is created first
    // because lib/pelmora beside the executable may not exist yet.
    static void touch(const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }

    QTemporaryDir m_buildTree;
    QString m_fileName;
    QString m_built;
    QString m_beside;
};

TEST_P(ModulePathTest, TakesTheFirstPlaceThatHoldsTheFile) {
    const PathCase& c = GetParam();
    if (c.built) {
        touch(m_built);
    }
    if (c.beside) {
        touch(m_beside);
    }
    // This prefix cannot exist, so the install path wins only when neither file was made.
    const QString installed = QStringLiteral("/nonexistent/prefix/lib/pelmora/") + m_fileName;
    const QString found = platform::SharedLibrary::modulePath(m_built, installed);
    switch (c.found) {
        case PathCase::Found::Built:
            EXPECT_EQ(found, m_built);
            break;
        case PathCase::Found::Beside:
            // Compared as canonical paths, because the returned path may be spelled differently,
            // for example with "..", yet name the same file.
            EXPECT_EQ(QFileInfo(found).canonicalFilePath(),
                      QFileInfo(m_beside).canonicalFilePath());
            break;
        case PathCase::Found::Installed:
            EXPECT_EQ(found, installed);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SharedLibraryTest, ModulePathTest,
    ::testing::Values(PathCase{"BuildTreeBeforeEverything", true, true, PathCase::Found::Built},
                      PathCase{"BuildTreeAlone", true, false, PathCase::Found::Built},
                      PathCase{"BesideTheExecutable", false, true, PathCase::Found::Beside},
                      PathCase{"InstallPrefixWhenNoFileIsFound", false, false,
                               PathCase::Found::Installed}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(SharedLibraryTest, AMissingModuleFailsWithTheLoadersMessage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("libpelmora_missing.so"));
    QString error;
    EXPECT_EQ(platform::SharedLibrary::open(path, error), nullptr);
    // The error carries the loader's message, which names the file that could not be opened.
    EXPECT_TRUE(error.contains(QStringLiteral("libpelmora_missing.so"))) << error.toStdString();
}

TEST(SharedLibraryTest, ResolvesFunctionsByNameAndFailsForAMissingOne) {
    QString error;
    void* library = platform::SharedLibrary::open(QStringLiteral("libm.so.6"), error);
    ASSERT_NE(library, nullptr) << error.toStdString();
    double (*cosine)(double) = nullptr;
    // resolve writes the address through its reference argument; cos(0.0) is exactly 1.0.
    ASSERT_TRUE(platform::SharedLibrary::resolve(library, "cos", cosine, error));
    EXPECT_EQ(cosine(0.0), 1.0);
    void (*missing)() = nullptr;
    EXPECT_FALSE(
        platform::SharedLibrary::resolve(library, "pelmora_no_such_function", missing, error));
    // A failed resolve leaves the pointer null and sets the error to "no function <name>", the
    // same text OnDemandLibrary reports.
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(error, QStringLiteral("no function pelmora_no_such_function"));
}

}  // namespace
