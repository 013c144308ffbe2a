/*
 * Checks how pictures are loaded from the application package and how failures are reported. A
 * named lookup joins a directory, a name and an extension into a path inside the package. A file
 * that is absent or does not decode yields a null image, and its full path goes to whichever
 * missing-picture observer is installed. ReportedMissing installs its own observer for one test
 * and then restores the previous one, which belongs to the test support's check. That check, read
 * with takeMissedPictures, collects only misses under the built package's resource path, lists a
 * repeated path once, and can be paused with AllowMissingPictures. The last test runs disabled
 * child tests in a separate process to watch the check fail the test that asked.
 */
#include "platform/ui/PackageImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <mutex>

#include "platform/core/Bundle.h"
#include "platform/ui/ImageLoader.h"
#include "support/LogCapture.h"
#include "support/MissingPictures.h"
#include "support/PlatformTest.h"
#include "support/TemporaryPackage.h"

namespace {

// Collects what the loader reports missing while alive, then puts the test check's observer back.
class ReportedMissing {
public:
    // setMissingPictureObserver returns the observer it replaces, which is kept in m_previous for
    // the destructor. The lambda locks because the loader calls the observer on whichever thread
    // did the read, as the worker test shows.
    ReportedMissing()
        : m_previous(platform::setMissingPictureObserver([this](const QString& path) {
              const std::lock_guard lock(m_mutex);
              m_paths.append(path);
              m_threads.append(QThread::currentThread());
          })) {}
    // The lambda captures this, so it must not stay installed once the object is gone, and the
    // check's observer has to be back in place for later tests.
    ~ReportedMissing() { platform::setMissingPictureObserver(m_previous); }
    // Returns a copy taken under the lock, so a caller can compare it while another thread may
    // still be reporting.
    QStringList paths() const {
        const std::lock_guard lock(m_mutex);
        return m_paths;
    }
    QList<QThread*> threads() const {
        const std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    // Mutable so the const getters can lock it.
    mutable std::mutex m_mutex;
    QStringList m_paths;
    QList<QThread*> m_threads;
    // The observer that was in place before construction.
    platform::MissingPictureObserver m_previous;
};

class PackageImageTest : public testsupport::PlatformTest {};

// Encodes a 4×4 red ARGB image as PNG in memory, so a decodable file can be written into a
// temporary package.
QByteArray pngBytes() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(PackageImageTest, NamedPictureIsFoundOrReportedMissingWithItsPath) {
    // The expected paths below come from package.filePath, so these named lookups resolve inside
    // this temporary package.
    testsupport::TemporaryPackage package;
    ASSERT_TRUE(package.writeFile(QStringLiteral("UI/tj_btn.png"), pngBytes()));
    // The file exists but does not decode, which covers the second way a load can fail.
    ASSERT_TRUE(package.writeFile(QStringLiteral("UI/broken.png"), "not a picture"));
    ReportedMissing reported;
    LogCapture log;

    EXPECT_FALSE(platform::loadPackageImage(QStringLiteral("tj_btn"), QStringLiteral("png"),
                                            QStringLiteral("UI"))
                     .isNull());
    // A picture that loads reports nothing.
    EXPECT_TRUE(reported.paths().isEmpty());

    EXPECT_TRUE(platform::loadPackageImage(QStringLiteral("none"), QStringLiteral("png"),
                                           QStringLiteral("UI"))
                    .isNull());
    // The extension is given with a leading dot, yet the reported path is still broken.png. The
    // file exists, so the null result comes from decoding.
    EXPECT_TRUE(platform::loadPackageImage(QStringLiteral("broken"), QStringLiteral(".png"),
                                           QStringLiteral("UI"))
                    .isNull());
    // Reports arrive in call order and carry full paths, for the absent file and for the
    // undecodable one alike.
    EXPECT_EQ(reported.paths(), (QStringList{package.filePath(QStringLiteral("UI/none.png")),
                                             package.filePath(QStringLiteral("UI/broken.png"))}));
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot load image ") +
                             package.filePath(QStringLiteral("UI/none.png"))));
}

// The expected thread is the worker, so the observer is called synchronously on the thread that
// did the read, not forwarded to the main thread.
TEST_F(PackageImageTest, ReadsThatFailOnAWorkerAreReportedOnThatWorker) {
    ReportedMissing reported;
    const QString missing = QDir(home()).filePath(QStringLiteral("gone.png"));
    // missing is captured by reference. The wait below keeps it alive until the worker has
    // finished.
    QThread* worker = QThread::create([&missing] { (void)platform::loadImage(missing); });
    worker->start();
    ASSERT_TRUE(worker->wait());
    EXPECT_EQ(reported.paths(), QStringList{missing});
    EXPECT_EQ(reported.threads(), QList<QThread*>{worker});
    // A thread from QThread::create belongs to the caller. It is deleted only after wait has
    // returned true.
    delete worker;
}

// The test check: a package picture missing fails the test that asked, a present one does not,
// and pictures outside the built package (a temporary package, the sandbox) are not its business.
TEST_F(PackageImageTest, CheckNamesPicturesMissingFromTheBuiltPackageOnly) {
    // The resource path of the built package. The expected misses below are built from it.
    const QString package = platform::Bundle::main().resourcePath();
    EXPECT_FALSE(platform::loadPackageImage(QStringLiteral("tj_btn"), QStringLiteral("png"),
                                            QStringLiteral("UI"))
                     .isNull());
    (void)platform::loadImage(QDir(home()).filePath(QStringLiteral("not-packaged.png")));
    {
        testsupport::TemporaryPackage temporary;
        (void)platform::loadPackageImage(QStringLiteral("none"), QStringLiteral("png"));
    }
    // Nothing is collected for the present picture, the home-directory file, or the lookup made
    // while the temporary package existed.
    EXPECT_TRUE(testsupport::takeMissedPictures().isEmpty());

    (void)platform::loadPackageImage(QStringLiteral("no_such_btn"), QStringLiteral("png"),
                                     QStringLiteral("UI"));
    (void)platform::loadImage(package + QStringLiteral("/styles/Wood/Nowhere/fa_none.png"));
    (void)platform::loadImage(package + QStringLiteral("/styles/Wood/Nowhere/fa_none.png"));
    // The same missing path was loaded twice but is expected once. takeMissedPictures also empties
    // the list, which is why the check after the AllowMissingPictures scope sees only later
    // misses.
    EXPECT_EQ(testsupport::takeMissedPictures(),
              (QStringList{package + QStringLiteral("/UI/no_such_btn.png"),
                           package + QStringLiteral("/styles/Wood/Nowhere/fa_none.png")}));

    {
        // While this object lives, misses are not collected. It takes a reason string.
        testsupport::AllowMissingPictures allow("asked for on purpose");
        (void)platform::loadPackageImage(QStringLiteral("no_such_btn"), QStringLiteral("png"),
                                         QStringLiteral("UI"));
    }
    EXPECT_TRUE(testsupport::takeMissedPictures().isEmpty());
}

// Run as children of the check's own test below.
TEST(PackageImageCheckChild, DISABLED_AsksForAMissingPicture) {
    (void)platform::loadPackageImage(QStringLiteral("no_such_btn"), QStringLiteral("png"),
                                     QStringLiteral("UI"));
}

// A child that loads a present picture and must pass.
TEST(PackageImageCheckChild, DISABLED_AsksForAPresentPicture) {
    EXPECT_FALSE(platform::loadPackageImage(QStringLiteral("tj_btn"), QStringLiteral("png"),
                                            QStringLiteral("UI"))
                     .isNull());
}

// Each case starts this test binary again with a filter for one child test.
// --gtest_also_run_disabled_tests is needed because the DISABLED_ prefix skips those tests in
// normal runs.
TEST_F(PackageImageTest, CheckFailsTheTestThatAskedNamingThePicture) {
    struct Case {
        const char* test;
        bool fails;
    };
    for (const Case& c : {Case{"DISABLED_AsksForAMissingPicture", true},
                          Case{"DISABLED_AsksForAPresentPicture", false}}) {
        QProcess child;
        // Output from both streams is merged, so the picture path and gtest's summary are searched
        // in one text.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=PackageImageCheckChild.%1")
                         .arg(QString::fromLatin1(c.test))});
        // A bound against a hung child only; the child ends at once.
        ASSERT_TRUE(child.waitForFinished(120'000)) << c.test;
        const QString output = QString::fromUtf8(child.readAll());
        // Only the missing-picture child is expected to exit non-zero, name the path and print a
        // FAILED line. The present-picture child must do none of these.
        EXPECT_EQ(child.exitCode() != 0, c.fails) << c.test << "\n" << output.toStdString();
        EXPECT_EQ(output.contains(QStringLiteral("/UI/no_such_btn.png")), c.fails) << c.test;
        EXPECT_EQ(output.contains(QStringLiteral("[  FAILED  ] PackageImageCheckChild")), c.fails)
            << c.test;
    }
}

}  // namespace
