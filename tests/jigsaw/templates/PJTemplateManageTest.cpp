/*
 * Checks how PJTemplateManage loads free and model template files from a package folder and picks
 * among them by photo count. Each fixture test writes XML files under the temporary package's free
 * folder before it builds a manager. The manager gets a seeded generator, so a sequence of picks
 * comes out the same on every run. The tests cover the default record for a count that has no
 * template, picks that never repeat back to back, the file-name rule, broken files skipped with a
 * log line, and the templates shipped in the application package.
 */
#include "jigsaw/templates/PJTemplateManage.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "platform/core/Bundle.h"
#include "support/LogCapture.h"
#include "support/TemporaryPackage.h"

namespace {

// Builds a free template file whose photo count and cell count may differ. Every cell has the same
// frame (origin 1,2, size 30 by 40) and rotation 0.1, so files differ only in their counts.
QByteArray freeFile(const QString& id, int photos, int cells) {
    QByteArray xml = "<freeTemplate><id>" + id.toUtf8() + "</id><photos>" +
                     QByteArray::number(photos) + "</photos><cells>";
    for (int i = 0; i < cells; ++i) {
        xml +=
            "<cell><frame><originX>1</originX><originY>2</originY><sizeWidth>30</sizeWidth>"
            "<sizeHeight>40</sizeHeight></frame><rotate>0.1</rotate></cell>";
    }
    return xml + "</cells></freeTemplate>";
}

class PJTemplateManageTest : public ::testing::Test {
protected:
    // A manager over the package with a seeded generator.
    std::unique_ptr<PJTemplateManage> manager(unsigned seed = 7) {
        // The engine is shared with the lambda so its state advances from call to call. Shifting
        // each 32-bit draw right by one keeps every value below 2^31.
        auto engine = std::make_shared<std::mt19937>(seed);
        return std::make_unique<PJTemplateManage>(
            m_package.path(), [engine] { return static_cast<unsigned>((*engine)() >> 1); });
    }
    // A negative cells value means as many cells as photos, which gives a well-formed file; any
    // other count writes a mismatched one. The id is the file name: addFree("a.xml", 3) writes
    // free/a.xml with id a.xml and three cells.
    void addFree(const QString& name, int photos, int cells = -1) {
        ASSERT_TRUE(m_package.writeFile(QStringLiteral("free/") + name,
                                        freeFile(name, photos, cells < 0 ? photos : cells)));
    }

    testsupport::TemporaryPackage m_package;
};

// The only free template takes three photos, and there is no model template at all. So asking for
// four free photos or three model photos yields the default record: photo count 2147483647, no
// cells and an empty id.
TEST_F(PJTemplateManageTest, ACountWithoutTemplatesGivesTheDefaultRecord) {
    addFree(QStringLiteral("a.xml"), 3);
    const PJFreeTemplate none = manager()->pickFreeTemplate(4);
    EXPECT_EQ(none.photos, 2147483647u);
    EXPECT_TRUE(none.cells.empty());
    EXPECT_TRUE(none.id.isEmpty());
    const PJModelTemplate noModel = manager()->pickModelTemplate(3);
    EXPECT_EQ(noModel.photos, 2147483647u);
    EXPECT_TRUE(noModel.cells.empty());
}

// A single template for two photos comes back on every call. With exactly two templates for three
// photos, the rule against repeating the previous pick forces strict alternation, which the loop
// checks over six more picks.
TEST_F(PJTemplateManageTest, OneTemplateComesEveryTimeAndTwoAlternate) {
    addFree(QStringLiteral("one.xml"), 2);
    addFree(QStringLiteral("x.xml"), 3);
    addFree(QStringLiteral("y.xml"), 3);
    auto manage = manager();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(manage->pickFreeTemplate(2).id, QStringLiteral("one.xml"));
    }
    QString last = manage->pickFreeTemplate(3).id;
    for (int i = 0; i < 6; ++i) {
        const QString next = manage->pickFreeTemplate(3).id;
        EXPECT_NE(next, last);
        last = next;
    }
}

// All five templates share one count. For each of three seeds, sixty picks must never repeat back
// to back and must between them reach all five.
TEST_F(PJTemplateManageTest, ManyTemplatesNeverRepeatAtOnceAndAllComeUp) {
    for (int i = 0; i < 5; ++i) {
        addFree(QStringLiteral("t%1.xml").arg(i), 4);
    }
    for (unsigned seed : {1u, 2u, 3u}) {
        auto manage = manager(seed);
        std::set<QString> seen;
        QString last;
        for (int i = 0; i < 60; ++i) {
            const PJFreeTemplate picked = manage->pickFreeTemplate(4);
            ASSERT_EQ(picked.photos, 4u);
            EXPECT_NE(picked.id, last) << "seed " << seed << " pick " << i;
            last = picked.id;
            seen.insert(picked.id);
        }
        EXPECT_EQ(seen.size(), 5u);
    }
}

struct NameCase {
    const char* name;
    bool takesPart;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class TemplateFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(TemplateFileNameTest, FollowsTheNameRule) {
    EXPECT_EQ(PJTemplateManage::isTemplateFileName(QString::fromUtf8(GetParam().name)),
              GetParam().takesPart);
}

// gtest test names may hold only letters, digits and underscores, so every other character becomes
// an underscore: grid.xml~ becomes grid_xml_. Only the all-lowercase, single-dot .xml name is
// expected to take part.
INSTANTIATE_TEST_SUITE_P(Names, TemplateFileNameTest,
                         ::testing::Values(NameCase{"grid.xml", true}, NameCase{"grid.XML", false},
                                           NameCase{"grid.Xml", false},
                                           NameCase{"grid.v2.xml", false}, NameCase{"grid", false},
                                           NameCase{"grid.xml~", false},
                                           NameCase{"grid.txt", false}),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// Of the six files only c-good.xml is kept. a-short has fewer cells than photos, b-long has more,
// and e-broken ends mid-element. d-upper.XML fails the name rule, so it is not even logged, and
// sub/f.xml sits in a subfolder that adds nothing. The map is left with the single key 3.
TEST_F(PJTemplateManageTest, SkipsBrokenFilesWithALogLineAndReadsTheRest) {
    addFree(QStringLiteral("a-short.xml"), 3, 2);
    addFree(QStringLiteral("b-long.xml"), 2, 3);
    addFree(QStringLiteral("c-good.xml"), 3);
    addFree(QStringLiteral("d-upper.XML"), 3);
    ASSERT_TRUE(m_package.writeFile(QStringLiteral("free/e-broken.xml"), "<freeTemplate><id>"));
    ASSERT_TRUE(m_package.writeFile(QStringLiteral("free/sub/f.xml"), freeFile("f", 3, 3)));
    LogCapture log;
    auto manage = manager();
    const auto& free = manage->freeTemplates();
    ASSERT_EQ(free.size(), 1u);
    ASSERT_EQ(free.at(3).size(), 1u);
    EXPECT_EQ(free.at(3)[0].id, QStringLiteral("c-good.xml"));
    EXPECT_TRUE(log.contains(QStringLiteral("a-short.xml: 2 cells for 3 photos")));
    EXPECT_TRUE(log.contains(QStringLiteral("b-long.xml: more cells than 2 photos")));
    EXPECT_TRUE(log.contains(QStringLiteral("e-broken.xml")));
    EXPECT_FALSE(log.contains(QStringLiteral("d-upper")));
}

// Loads the real package, where no file may be skipped. Every count from two to ten needs at least
// three templates of each kind, each with one cell per photo. Every model cell outline must lie
// within 240 by 360 and have a bounding box larger than 400 in area. There is no model template
// for eleven photos.
TEST(PJTemplateManagePackageTest, ShippedTemplatesAllLoadForEveryCountFromTwoToTen) {
    LogCapture log;
    PJTemplateManage manage(platform::Bundle::main().resourcePath());
    EXPECT_FALSE(log.contains(QStringLiteral("Skipped"))) << log.lines().join('\n').toStdString();
    for (unsigned long photos = 2; photos <= 10; ++photos) {
        ASSERT_TRUE(manage.modelTemplates().count(photos)) << photos;
        ASSERT_TRUE(manage.freeTemplates().count(photos)) << photos;
        EXPECT_GE(manage.modelTemplates().at(photos).size(), 3u) << photos;
        EXPECT_GE(manage.freeTemplates().at(photos).size(), 3u) << photos;
        for (const PJModelTemplate& model : manage.modelTemplates().at(photos)) {
            EXPECT_EQ(model.photos, photos);
            ASSERT_EQ(model.cells.size(), photos) << model.id.toStdString();
            for (const PJModelCellProperty& cell : model.cells) {
                const QRectF box = cell.path->boundingRect();
                EXPECT_TRUE(QRectF(0, 0, 240, 360).contains(box)) << model.id.toStdString();
                EXPECT_GT(box.width() * box.height(), 400) << model.id.toStdString();
            }
        }
        for (const PJFreeTemplate& free : manage.freeTemplates().at(photos)) {
            EXPECT_EQ(free.photos, photos);
            EXPECT_EQ(free.cells.size(), photos) << free.id.toStdString();
        }
    }
    EXPECT_EQ(manage.modelTemplates().count(11), 0u);
}

// The class-level picks go through one shared instance over the application package. No template
// takes a single photo, so randomFreeTemplate(1) gives the default record.
TEST(PJTemplateManagePackageTest, ClassPicksUseTheApplicationPackage) {
    EXPECT_EQ(PJTemplateManage::getInstance(), PJTemplateManage::getInstance());
    EXPECT_EQ(PJTemplateManage::randomModelTemplate(5).photos, 5u);
    EXPECT_EQ(PJTemplateManage::randomFreeTemplate(7).cells.size(), 7u);
    EXPECT_EQ(PJTemplateManage::randomFreeTemplate(1).photos, 2147483647u);
}

}  // namespace
