/*
 * Checks how platform::Bundle finds files inside the package folder named by PELMORA_PACKAGE, and
 * how platform::localizedString reads the strings/en.json table in that folder. The fixture builds
 * a package holding a few files and a strings table, next to a file outside the package. It points
 * the variable at the package for each test and puts the old value back afterwards. The tests
 * check that names, types and directories only ever resolve to existing files inside the package,
 * and that a missing key or a broken table shows the key itself.
 */
#include "platform/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

using platform::Bundle;

void writeFile(const QString& path, const QByteArray& contents) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A package folder inside a parent folder that also holds a file outside the package.
class BundleTest : public testsupport::PlatformTest {
protected:
    // secret.txt sits beside the package, not inside it, so the refusal cases can name a file that
    // really exists. The strings table holds Count as a number, which the lookup is expected to
    // skip.
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(m_parent.isValid());
        m_package = m_parent.path() + QStringLiteral("/package");
        writeFile(m_package + QStringLiteral("/icon.png"), "png");
        writeFile(m_package + QStringLiteral("/FacHome/fa_btn.png"), "png");
        writeFile(m_package + QStringLiteral("/templates/model.xml"), "xml");
        writeFile(m_parent.path() + QStringLiteral("/secret.txt"), "outside");
        writeStrings(R"({"CutControllerTitle": "Crop", "Count": 3})");
        // The old value is saved before the variable is replaced, so TearDown can put it back.
        m_previousPackage = qgetenv("PELMORA_PACKAGE");
        qputenv("PELMORA_PACKAGE", m_package.toUtf8());
    }
    void TearDown() override {
        qputenv("PELMORA_PACKAGE", m_previousPackage);
        PlatformTest::TearDown();
    }
    void writeStrings(const QByteArray& json) {
        writeFile(m_package + QStringLiteral("/strings/en.json"), json);
    }

    QTemporaryDir m_parent;
    QString m_package;
    QByteArray m_previousPackage;
};

TEST_F(BundleTest, ResourcePathIsThePackageFromTheEnvironment) {
    EXPECT_EQ(Bundle::main().resourcePath(), QDir::cleanPath(m_package));
}

// A type works with or without its leading dot, a directory may end in a slash, and a name may
// carry its own subfolder. An empty name, a missing file or a wrong type gives an empty string, as
// does any path that climbs out through "..".
TEST_F(BundleTest, PathForResourceFindsExistingFilesOnly) {
    const struct {
        const char* name;
        const char* type;
        const char* directory;
        const char* expected;  // relative to the package; "" when nothing is found
    } cases[] = {
        {"icon", "png", "", "icon.png"},
        {"icon.png", "", "", "icon.png"},
        {"icon", ".png", "", "icon.png"},
        {"FacHome/fa_btn", "png", "", "FacHome/fa_btn.png"},
        {"fa_btn", "png", "FacHome", "FacHome/fa_btn.png"},
        {"model", "xml", "templates/", "templates/model.xml"},
        {"missing", "png", "", ""},
        {"icon", "jpg", "", ""},
        {"", "png", "", ""},
        // Nothing may leave the package, even when the file exists out there.
        {"../secret", "txt", "", ""},
        {"secret", "txt", "..", ""},
        {"FacHome/../../secret", "txt", "", ""},
        {"secret", "txt", "FacHome/../..", ""},
    };
    // An empty expected text stands for an empty QString. Any other is joined to the package path,
    // giving for example m_package/icon.png.
    for (const auto& c : cases) {
        const QString expected =
            *c.expected ? m_package + QLatin1Char('/') + c.expected : QString();
        EXPECT_EQ(Bundle::main().pathForResource(c.name, c.type, c.directory), expected)
            << c.name << " / " << c.type << " / " << c.directory;
    }
    EXPECT_EQ(Bundle::main().pathForResource(QStringLiteral("icon"), QStringLiteral("png")),
              m_package + QStringLiteral("/icon.png"));
}

// An absolute name, or an absolute directory, that leads outside the package gives an empty string
// and logs why.
TEST_F(BundleTest, AbsoluteNamesAreRefusedWithALogLine) {
    LogCapture capture;
    const QString outside = m_parent.path() + QStringLiteral("/secret");
    EXPECT_EQ(Bundle::main().pathForResource(outside, QStringLiteral("txt")), QString());
    EXPECT_EQ(Bundle::main().pathForResource(QStringLiteral("secret"), QStringLiteral("txt"),
                                             m_parent.path()),
              QString());
    EXPECT_TRUE(capture.contains(QStringLiteral("outside the package")));
}

TEST_F(BundleTest, LocalizedStringShowsTheKeyWhenMissing) {
    EXPECT_EQ(platform::localizedString(QStringLiteral("CutControllerTitle")),
              QStringLiteral("Crop"));
    EXPECT_EQ(platform::localizedString(QStringLiteral("NoSuchKey")), QStringLiteral("NoSuchKey"));
    EXPECT_EQ(platform::localizedString(QStringLiteral("Count")), QStringLiteral("Count"))
        << "entries that are not text are skipped";
}

// A table that cannot be parsed and a table whose top level is an array both leave lookups showing
// the key, and each case logs its own reason.
TEST_F(BundleTest, BrokenStringsTablesShowKeysAndSayWhy) {
    const struct {
        const char* contents;
        const char* logged;
    } cases[] = {
        {"{\"CutControllerTitle\": ", "cannot parse the strings table"},
        {"[\"CutControllerTitle\"]", "is not a JSON object"},
    };
    for (const auto& c : cases) {
        // A package of its own per case: the table is loaded once per package folder.
        QTemporaryDir package;
        ASSERT_TRUE(package.isValid());
        writeFile(package.path() + QStringLiteral("/strings/en.json"), c.contents);
        // Each case points the variable at its new folder; TearDown restores the saved value once
        // the loop is done.
        qputenv("PELMORA_PACKAGE", package.path().toUtf8());
        LogCapture capture;
        EXPECT_EQ(platform::localizedString(QStringLiteral("CutControllerTitle")),
                  QStringLiteral("CutControllerTitle"));
        EXPECT_TRUE(capture.contains(QString::fromLatin1(c.logged))) << c.contents;
    }
}

}  // namespace
