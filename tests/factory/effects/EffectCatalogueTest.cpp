/*
 * Checks that EffectCatalogue turns a property list of categories, each an array of pages of
 * effect-name strings, into per-category page lists, both from the package and from raw bytes. The
 * helpers plist and pages build the XML in memory, so each test controls the exact document.
 * fromPropertyList answers an empty optional plus an error text when it refuses the bytes, while
 * loadFromPackage falls back to an empty catalogue and a log line. Lookups by category index or by
 * key answer an empty list for categories that are absent or unknown.
 */
#include "factory/effects/EffectCatalogue.h"

#include <QFile>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/TemporaryPackage.h"

namespace {

// Wraps body in the XML declaration and the plist element, so each case writes only the part it
// tests.
QByteArray plist(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
           "</plist>\n";
}

// Builds one Art category with count pages, each holding the single name Blur; pages(3) gives
// three <array><string>Blur</string></array> pages inside Art's array.
QByteArray pages(int count) {
    QByteArray body = "<dict><key>Art</key><array>";
    for (int i = 0; i < count; ++i) {
        body += "<array><string>Blur</string></array>";
    }
    return plist(body + "</array></dict>");
}

TEST(EffectCatalogueTest, PackageCatalogueHasTheFiveCategories) {
    // Reads the catalogue shipped in the package, so this test depends on the real ColorTemplates
    // file being present.
    const EffectCatalogue catalogue = EffectCatalogue::loadFromPackage();
    ASSERT_FALSE(catalogue.isEmpty());
    const auto& keys = EffectCatalogue::categoryKeys();
    // Order matters: the loop below pairs keys[category] with pages(category), so an index and a
    // key must name the same category.
    EXPECT_EQ(QStringList(keys.begin(), keys.end()),
              QStringList({"Common", "Vintage", "Colors", "Symmetry", "Art"}));
    for (int category = 0; category < EffectCatalogue::kCategoryCount; ++category) {
        SCOPED_TRACE(keys[static_cast<std::size_t>(category)].toStdString());
        EXPECT_GE(catalogue.pages(category).size(), 1);
    }
    // Index 0 is Common, whose first page must open with Normal.
    EXPECT_EQ(catalogue.pages(0).first().first(), "Normal");
    EXPECT_TRUE(catalogue.allNames().contains("Black&White"));  // entities are decoded
    // Index 5, just past the five keys checked above, and an unknown key both give an empty list
    // rather than failing.
    EXPECT_TRUE(catalogue.pages(5).isEmpty());
    EXPECT_TRUE(catalogue.pages(QStringLiteral("Special")).isEmpty());
}

TEST(EffectCatalogueTest, KeepsPagesAndNamesExactlyAndLeavesOutCategoriesEmpty) {
    // Names keep their surrounding spaces, an empty <array/> page stays as an empty page, and the
    // XML comment between entries is skipped.
    const auto catalogue = EffectCatalogue::fromPropertyList(plist(
        "<dict><key>Symmetry</key><array><array><string> Left-Up </string><string>Red</string>"
        "</array><array/></array>\n<!-- a note --><key>Common</key><array/></dict>"));
    ASSERT_TRUE(catalogue.has_value());
    EXPECT_EQ(catalogue->pages(QStringLiteral("Symmetry")),
              QList<QStringList>({{" Left-Up ", "Red"}, {}}));
    // Common is present but has no pages, and Art is absent; both read as empty.
    EXPECT_TRUE(catalogue->pages(QStringLiteral("Common")).isEmpty());
    EXPECT_TRUE(catalogue->pages(QStringLiteral("Art")).isEmpty());
    // allNames flattens every page in order, so the empty second page adds nothing.
    EXPECT_EQ(catalogue->allNames(), QStringList({" Left-Up ", "Red"}));
}

// The browser keeps a flag per page of the catalogue, so no length of category is refused.
TEST(EffectCatalogueTest, KeepsEveryPageOfALongCategory) {
    for (const int count : {5, 6, 40}) {
        SCOPED_TRACE(count);
        // Each count must come back page for page, with none dropped or merged.
        const auto catalogue = EffectCatalogue::fromPropertyList(pages(count));
        ASSERT_TRUE(catalogue.has_value());
        EXPECT_EQ(catalogue->pages(QStringLiteral("Art")).size(), count);
    }
}

TEST(EffectCatalogueTest, MalformedFilesAreRefusedWithAReason) {
    // One case per way a file can be wrong: no XML or cut-off XML, a root other than a plist
    // holding one dictionary, an unknown or repeated category key, a key without an array or an
    // array without a key, pages that are not arrays of plain strings, content after the root, and
    // an undefined entity.
    const QByteArray cases[] = {
        "",
        "not xml at all",
        "<plist version=\"1.0\"><dict><key>Common</key><array><array><string>Blur",
        "<array/>",
        plist(""),
        plist("<array/>"),
        plist("<dict><key>Special</key><array/></dict>"),
        plist("<dict><key>Art</key><array/><key>Art</key><array/></dict>"),
        plist("<dict><key>Art</key></dict>"),
        plist("<dict><key>Art</key><dict/></dict>"),
        plist("<dict><array/></dict>"),
        plist("<dict><key>Art<b/></key><array/></dict>"),
        plist("<dict><key>Art</key><array><string>Blur</string></array></dict>"),
        plist("<dict><key>Art</key><array><array><integer>1</integer></array></array></dict>"),
        plist("<dict><key>Art</key><array><array><string>B<i/></string></array></array></dict>"),
        plist("<dict/><dict/>"),
        plist("<dict/>") + "<plist/>",
        plist("<dict><key>Art</key><array><array><string>&undefined;</string></array></array>"
              "</dict>"),
    };
    for (const QByteArray& data : cases) {
        SCOPED_TRACE(data.toStdString());
        QString error;
        EXPECT_FALSE(EffectCatalogue::fromPropertyList(data, &error).has_value());
        // A refusal must always explain itself; an empty error string fails the case even though
        // the result was empty.
        EXPECT_FALSE(error.isEmpty());
    }
}

class EffectCataloguePackageTest : public testsupport::PlatformTest {
protected:
    // The base SetUp runs first; the package check then stops the test before any load if the
    // temporary package could not be made.
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(m_package.isValid());
    }
    testsupport::TemporaryPackage m_package;
};

TEST_F(EffectCataloguePackageTest, MissingOrBrokenFileGivesEmptyCategoriesAndALogLine) {
    {
        // With the temporary package in place and nothing written to it yet, this load takes the
        // missing-file path.
        LogCapture log;
        EXPECT_TRUE(EffectCatalogue::loadFromPackage().isEmpty());
        EXPECT_TRUE(log.contains("ColorTemplates.plist is missing"))
            << log.lines().join("\n").toStdString();
    }
    // Writes into the temporary package, where the next loadFromPackage looks for the file.
    QFile file(m_package.filePath("ColorTemplates.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A well-formed plist whose only key is not a category takes the malformed path, which also
    // ends in an empty catalogue.
    file.write(plist("<dict><key>Special</key><array/></dict>"));
    file.close();
    LogCapture log;
    EXPECT_TRUE(EffectCatalogue::loadFromPackage().isEmpty());
    EXPECT_TRUE(log.contains("ColorTemplates.plist is malformed"))
        << log.lines().join("\n").toStdString();
}

}  // namespace
