/*
 * Checks how the main bundle turns resource names into files inside the package folder named by
 * the environment, and how localized strings are looked up in strings/en.json. The fixture fills a
 * temporary package with a few files and puts one more file in the parent folder. Every lookup can
 * then be checked against real files, including names that try to climb out of the package. An
 * empty expectation means a null QString. The strings table is read once per package folder, so
 * each broken-table case needs a fresh package.
 */
#include "platform/core/Bundle.h"

#include <QDir>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/TemporaryPackage.h"

namespace {

using platform::Bundle;

// A package folder inside a parent folder that also holds a file outside the package.
class BundleTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_package = m_folder.path();
        ASSERT_TRUE(m_folder.writeFile(QStringLiteral("icon.png"), "png"));
        ASSERT_TRUE(m_folder.writeFile(QStringLiteral("FacHome/fa_btn.png"), "png"));
        ASSERT_TRUE(m_folder.writeFile(QStringLiteral("templates/model.xml"), "xml"));
        // The path climbs one level, which puts secret.txt beside the package instead of inside
        // it, so the escape attempts below aim at a file that really exists.
        ASSERT_TRUE(m_folder.writeFile(QStringLiteral("../secret.txt"), "outside"));
        // Count holds a number, not text, which the lookup test uses to show that entries that are
        // not text fall back to the key.
        writeStrings(R"({"CutControllerTitle": "Crop", "Count": 3})");
    }
    void writeStrings(const QByteArray& json) {
        ASSERT_TRUE(m_folder.writeFile(QStringLiteral("strings/en.json"), json));
    }

    testsupport::TemporaryPackage m_folder;
    QString m_package;
};

TEST_F(BundleTest, ResourcePathIsThePackageFromTheEnvironment) {
    // cleanPath on the expected side keeps a trailing slash or doubled separator in the temporary
    // path from failing the comparison.
    EXPECT_EQ(Bundle::main().resourcePath(), QDir::cleanPath(m_package));
}

TEST_F(BundleTest, PathForResourceFindsExistingFilesOnly) {
    // The rows show that a type may come with or without its leading dot, or be empty when the
    // name already carries the extension, and that a directory may end in a slash. The last four
    // rows each reach secret.txt through a parent step, in the name or in the directory, and must
    // still find nothing.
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
    for (const auto& c : cases) {
        // For the row icon/png this gives the package path plus /icon.png; an empty expectation
        // gives a null QString, the same as the result when nothing is found.
        const QString expected =
            *c.expected ? m_package + QLatin1Char('/') + c.expected : QString();
        EXPECT_EQ(Bundle::main().pathForResource(c.name, c.type, c.directory), expected)
            << c.name << " / " << c.type << " / " << c.directory;
    }
    // The two-argument overload, with no directory, is checked on its own.
    EXPECT_EQ(Bundle::main().pathForResource(QStringLiteral("icon"), QStringLiteral("png")),
              m_package + QStringLiteral("/icon.png"));
}

TEST_F(BundleTest, AbsoluteNamesAreRefusedWithALogLine) {
    LogCapture capture;
    // An absolute path into the parent folder, given as the name or as the directory, must return
    // nothing and leave a log line about the refusal.
    const QString outside = m_folder.parentPath() + QStringLiteral("/secret");
    EXPECT_EQ(Bundle::main().pathForResource(outside, QStringLiteral("txt")), QString());
    EXPECT_EQ(Bundle::main().pathForResource(QStringLiteral("secret"), QStringLiteral("txt"),
                                             m_folder.parentPath()),
              QString());
    EXPECT_TRUE(capture.contains(QStringLiteral("outside the package")));
}

TEST_F(BundleTest, LocalizedStringShowsTheKeyWhenMissing) {
    EXPECT_EQ(platform::localizedString(QStringLiteral("CutControllerTitle")),
              QStringLiteral("Crop"));
    EXPECT_EQ(platform::localizedString(QStringLiteral("NoSuchKey")), QStringLiteral("NoSuchKey"));
    // Count maps to the number 3, so the lookup gives back the key.
    EXPECT_EQ(platform::localizedString(QStringLiteral("Count")), QStringLiteral("Count"))
        << "entries that are not text are skipped";
}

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
        testsupport::TemporaryPackage package;
        ASSERT_TRUE(package.isValid());
        // The first contents stop in the middle of an object, and the second is a valid JSON
        // array, so one case is a parse failure and the other a wrong top-level type.
        ASSERT_TRUE(package.writeFile(QStringLiteral("strings/en.json"), c.contents));
        LogCapture capture;
        EXPECT_EQ(platform::localizedString(QStringLiteral("CutControllerTitle")),
                  QStringLiteral("CutControllerTitle"));
        EXPECT_TRUE(capture.contains(QString::fromLatin1(c.logged))) << c.contents;
    }
}

}  // namespace
