/*
 * Checks PJTemplateReader, which turns the XML bytes of a free or model template into a record or
 * fails with an error message. The helper functions build XML text from pieces, with tag names
 * settable wherever the reader is expected to ignore them, so each test shows only the case it
 * probes. Number parsing is tested on its own and under a comma-decimal locale. The reading tests
 * cover lenient numbers, how a model cell's outline is built from its segments, a file close to
 * every size cap, and a table of malformed files, each matched to a fragment of its error message.
 */
#include "jigsaw/templates/PJTemplateReader.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

// `extra` follows the cells: elements the reader does not look at.
QByteArray freeXml(const QByteArray& photos, const QByteArray& cells,
                   const QByteArray& extra = {}) {
    return "<freeTemplate><id>f</id><photos>" + photos + "</photos><cells>" + cells + "</cells>" +
           extra + "</freeTemplate>";
}

// Builds one free cell with frame origin (x, 20), size 200 by 100 and the given rotation text;
// name sets the cell's tag.
QByteArray freeCell(const QByteArray& x, const QByteArray& rotate,
                    const QByteArray& name = "cell") {
    return "<" + name + "><frame><originX>" + x +
           "</originX><originY>20</originY><sizeWidth>200</sizeWidth>"
           "<sizeHeight>100</sizeHeight></frame><rotate>" +
           rotate + "</rotate></" + name + ">";
}

QByteArray point(double x, double y, const QByteArray& name = "point") {
    return "<" + name + "><x>" + QByteArray::number(x) + "</x><y>" + QByteArray::number(y) +
           "</y></" + name + ">";
}

// A segment wraps its two points in a points element. Passing an empty second point makes a
// segment with one point.
QByteArray segment(const QByteArray& first, const QByteArray& second,
                   const QByteArray& name = "segment") {
    return "<" + name + "><points>" + first + second + "</points></" + name + ">";
}

QByteArray modelXml(int photos, const QByteArray& cells, const QByteArray& extra = {}) {
    return "<modelTemplate><id>m</id><photos>" + QByteArray::number(photos) + "</photos><cells>" +
           cells + "</cells>" + extra + "</modelTemplate>";
}

struct NumberCase {
    const char* name;
    const char* text;
    double value;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadFloatTest : public ::testing::TestWithParam<NumberCase> {};

// Results match atof in the C locale except where the reader refuses a value. Infinity, a value
// beyond float range and a doubled sign all read as 0, and reading stops at the comma of 12,5,
// giving 12.
TEST_P(ReadFloatTest, ReadsLikeAtofInTheCLocale) {
    EXPECT_FLOAT_EQ(PJTemplateReader::readFloat(GetParam().text), float(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadFloatTest,
    ::testing::Values(NumberCase{"Plain", "12.5", 12.5},
                      NumberCase{"LeadingBlanks", " \n\t-3.25", -3.25},
                      NumberCase{"TrailingText", "7.5pt", 7.5}, NumberCase{"Plus", "+2", 2},
                      NumberCase{"Exponent", "1e2", 100}, NumberCase{"Word", "left", 0},
                      NumberCase{"Empty", "", 0}, NumberCase{"CommaIsNotAPoint", "12,5", 12},
                      NumberCase{"Infinity", "inf", 0}, NumberCase{"TooLargeForFloat", "1e300", 0},
                      NumberCase{"PlusMinus", "+-4", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A count followed by words still reads. A lone word or a null pointer gives 0, and a value past
// long long is clamped to its maximum rather than wrapped.
TEST(PJTemplateReaderTest, IntegersSkipBlanksAndIgnoreTrailingText) {
    EXPECT_EQ(PJTemplateReader::readInteger(" 4 photos"), 4);
    EXPECT_EQ(PJTemplateReader::readInteger("photos"), 0);
    EXPECT_EQ(PJTemplateReader::readInteger("-7"), -7);
    EXPECT_EQ(PJTemplateReader::readInteger(nullptr), 0);
    EXPECT_EQ(PJTemplateReader::readInteger("99999999999999999999999"),
              std::numeric_limits<long long>::max());
}

// A comma-decimal locale, made on the spot when the machine has none installed.
class CommaLocale {
public:
    // The name that setlocale reports is copied into a std::string because a later setlocale call
    // may overwrite the returned text. When de_DE.UTF-8 is not installed, localedef compiles it
    // into the temporary folder, and LOCPATH points the C library's locale lookup there before the
    // second try. If both tries fail, the locale stays as it was and active() reports false.
    CommaLocale() {
        m_previous = std::setlocale(LC_NUMERIC, nullptr);
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
            return;
        }
        if (m_dir.isValid() &&
            QProcess::execute(
                QStringLiteral("localedef"),
                {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                 QStringLiteral("UTF-8"), m_dir.filePath(QStringLiteral("de_DE.UTF-8"))}) == 0) {
            qputenv("LOCPATH", m_dir.path().toUtf8());
            std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        }
    }
    // Restores the saved numeric locale. LOCPATH is unset in every case, even when this object
    // never set it.
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, m_previous.c_str());
        qunsetenv("LOCPATH");
    }
    // Judges by the decimal point the C library actually uses, so the answer holds whichever
    // branch of the constructor succeeded.
    bool active() const { return std::localeconv()->decimal_point[0] == ','; }

private:
    std::string m_previous;
    QTemporaryDir m_dir;
};

// Under a comma locale, C-library parsing would stop at the point in 12.5. The expectations
// require readFloat and the template reader to keep the point as the decimal separator.
TEST(PJTemplateReaderTest, NumbersDoNotFollowTheProcessLocale) {
    CommaLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << "no comma-decimal locale could be made here";
    }
    EXPECT_FLOAT_EQ(PJTemplateReader::readFloat("12.5"), 12.5f);
    QString error;
    const auto read =
        PJTemplateReader::readFreeTemplate(freeXml("1", freeCell("10.75", "0.5")), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_DOUBLE_EQ(read->cells[0].frame.x(), 10.75);
    EXPECT_FLOAT_EQ(read->cells[0].rotate, 0.5f);
}

// The photo count " 2 photos" reads as 2, and the rotate text "word" reads as 0 instead of
// failing. The second cell is tagged other yet still counts, so cells are taken by position
// whatever their tag.
TEST(PJTemplateReaderTest, FreeCellsUnderAnyNameWithLenientNumbers) {
    QString error;
    const auto read = PJTemplateReader::readFreeTemplate(
        freeXml(" 2 photos", freeCell("10", "word") + freeCell("30", "-0.25", "other")), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->id, QStringLiteral("f"));
    EXPECT_EQ(read->photos, 2u);
    ASSERT_EQ(read->cells.size(), 2u);
    EXPECT_EQ(read->cells[0].frame, QRectF(10, 20, 200, 100));
    EXPECT_EQ(read->cells[0].rotate, 0.f);
    EXPECT_EQ(read->cells[1].frame.x(), 30);
    EXPECT_FLOAT_EQ(read->cells[1].rotate, -0.25f);
}

TEST(PJTemplateReaderTest, ModelOutlineTakesSegmentZerosFirstPointThenEverySecondPoint) {
    // The later segments' first points are decoys: they must not shape the outline.
    const QByteArray cell = "<c><paths>" + segment(point(0, 0), point(100, 0)) +
                            segment(point(555, 555), point(100, 100), "s2") +
                            segment(point(-9, 7), point(0, 0, "p")) + "</paths></c>";
    QString error;
    // The outline is (0,0) from segment zero, then the second points (100,0), (100,100) and (0,0).
    // That makes a right triangle below the diagonal y = x: (60,30) has y < x and lies inside,
    // (30,60) lies outside.
    const auto read = PJTemplateReader::readModelTemplate(modelXml(1, cell), &error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->cells.size(), 1u);
    const QPainterPath& path = *read->cells[0].path;
    ASSERT_EQ(path.elementCount(), 4);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, 0));
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(100, 0));
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(100, 100));
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(0, 0));
    EXPECT_TRUE(path.contains(QPointF(60, 30)));   // inside the triangle
    EXPECT_FALSE(path.contains(QPointF(30, 60)));  // beyond its long side
}

// " a0=\"1\" a1=\"1\" ..." with `count` attributes.
QByteArray attributes(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        text += " a" + QByteArray::number(i) + "=\"1\"";
    }
    return text;
}

TEST(PJTemplateReaderTest, ALargeButLegalFileStillReads) {
    // Close to the size and segment limits, with attributes up to the caps (which the reader
    // does not use).
    const int segments = PJTemplateReader::kMaxSegments - 1;
    QByteArray outline;
    for (int k = 0; k < segments; ++k) {
        // The second points run round a circle of radius 400 about (500,500), so every coordinate
        // stays positive.
        const double angle = 2 * M_PI * k / segments;
        outline +=
            segment(point(0, 0), point(500 + 400 * std::cos(angle), 500 + 400 * std::sin(angle)));
    }
    // Each note carries the per-element maximum of attributes. There is one note fewer than the
    // per-file cap divided by that maximum, so the total stays below the per-file cap.
    const QByteArray extra =
        QByteArray("<note" + attributes(PJTemplateReader::kMaxAttributesPerElement) + "/>")
            .repeated(PJTemplateReader::kMaxAttributesPerFile /
                          PJTemplateReader::kMaxAttributesPerElement -
                      1);
    const QByteArray xml = modelXml(1, "<c><paths>" + outline + "</paths></c>", extra);
    // These checks make sure the file really approaches the byte cap without passing it.
    ASSERT_GT(xml.size(), PJTemplateReader::kMaxFileBytes / 2);
    ASSERT_LE(xml.size(), PJTemplateReader::kMaxFileBytes);
    QString error;
    const auto read = PJTemplateReader::readModelTemplate(xml, &error);
    ASSERT_TRUE(read) << error.toStdString();
    // One element for the first point of segment zero, plus one for each segment's second point,
    // gives segments + 1.
    EXPECT_EQ(read->cells[0].path->elementCount(), segments + 1);
}

struct BadFile {
    const char* name;
    QByteArray xml;
    const char* reason;  // part of the message
};

void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.name;
}

class MalformedTemplateTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(MalformedTemplateTest, FailsWithAMessage) {
    QString error;
    // The text decides which reader runs. Every case without modelTemplate, including the
    // wrong-root and deep-nesting ones, goes to the free reader.
    const bool model = GetParam().xml.contains("modelTemplate");
    const bool read = model
                          ? PJTemplateReader::readModelTemplate(GetParam().xml, &error).has_value()
                          : PJTemplateReader::readFreeTemplate(GetParam().xml, &error).has_value();
    EXPECT_FALSE(read);
    // A case passes only when reading fails and the message contains its reason fragment, so a
    // failure for some other reason still shows up.
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().reason))) << error.toStdString();
}

// One cell with two segments; a model file that declares two photos and holds only this cell falls
// one cell short.
const QByteArray kSquare = "<c><paths>" + segment(point(0, 0), point(9, 0)) +
                           segment(point(0, 0), point(9, 9)) + "</paths></c>";

// Each row gives a case name, the XML and a fragment of the expected message.
// AttributesSpreadOverTheFile uses one note more than the per-file quotient, so the total passes
// the per-file cap while no single element passes its own. TooLarge puts kMaxFileBytes spaces
// inside the root, so the tags push it over the cap. NaN, infinite and beyond-float values are
// refused by field name, while 1e9 is finite but rejected as out of range.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedTemplateTest,
    ::testing::Values(
        BadFile{"FewerCellsThanPhotos", freeXml("3", freeCell("1", "0")), "1 cells for 3 photos"},
        BadFile{"MoreCellsThanPhotos", freeXml("1", freeCell("1", "0") + freeCell("2", "0")),
                "more cells than 1 photos"},
        BadFile{"ModelFewerCells", modelXml(2, kSquare), "1 cells for 2 photos"},
        BadFile{"ZeroPhotos", freeXml("0", ""), "photo count 0"},
        BadFile{"HugeCount", freeXml("4000000000", ""), "photo count"},
        BadFile{"MissingRotate",
                freeXml("1",
                        "<c><frame><originX>1</originX><originY>1</originY><sizeWidth>1"
                        "</sizeWidth><sizeHeight>1</sizeHeight></frame></c>"),
                "\"rotate\""},
        BadFile{"EmptyBox",
                freeXml("1",
                        "<c><frame><originX>1</originX><originY>1</originY>"
                        "<sizeWidth>0</sizeWidth><sizeHeight>5</sizeHeight>"
                        "</frame><rotate>0</rotate></c>"),
                "empty frame"},
        BadFile{"FarCoordinate", freeXml("1", freeCell("1e9", "0")), "out of range"},
        BadFile{"NanCoordinate", freeXml("1", freeCell("nan", "0")), "\"originX\""},
        BadFile{"InfiniteCoordinate", freeXml("1", freeCell("-inf", "0")), "\"originX\""},
        BadFile{"CoordinateBeyondFloat", freeXml("1", freeCell("1e39", "0")), "\"originX\""},
        BadFile{"CoordinateBeyondDouble", freeXml("1", freeCell("1e400", "0")), "\"originX\""},
        BadFile{"NanRotation", freeXml("1", freeCell("1", "NaN")), "\"rotate\""},
        BadFile{"ModelNanPoint",
                modelXml(1, "<c><paths>" + segment(point(0, 0), point(9, 0)) +
                                segment(point(0, 0), "<p><x>infinity</x><y>9</y></p>") +
                                "</paths></c>"),
                "\"x\""},
        BadFile{"AttributesOfOneElement",
                "<freeTemplate" + attributes(PJTemplateReader::kMaxAttributesPerElement + 1) +
                    "><id>f</id></freeTemplate>",
                "attributes"},
        // The file that took most of a minute to read: 46,000 attributes in 495 KB.
        BadFile{"FortySixThousandAttributes",
                "<freeTemplate" + attributes(46000) + "><id>f</id></freeTemplate>", "attributes"},
        BadFile{"AttributesSpreadOverTheFile",
                freeXml("1", freeCell("1", "0"),
                        QByteArray("<note" +
                                   attributes(PJTemplateReader::kMaxAttributesPerElement) + "/>")
                            .repeated(PJTemplateReader::kMaxAttributesPerFile /
                                          PJTemplateReader::kMaxAttributesPerElement +
                                      1)),
                "attributes"},
        BadFile{"SegmentWithOnePoint",
                modelXml(1, "<c><paths>" + segment(point(0, 0), "") + "</paths></c>"), "one point"},
        BadFile{"CellWithoutSegments", modelXml(1, "<c><paths/></c>"), "no outline"},
        BadFile{"CellOfOnePoint",
                modelXml(1, "<c><paths>" + segment(point(3, 3), point(3, 3)) + "</paths></c>"),
                "no area"},
        BadFile{"WrongRoot", "<other/>", "root element"},
        BadFile{"Unclosed", "<freeTemplate><id>", "not well-formed"},
        BadFile{"DocumentType", "<!DOCTYPE a [<!ENTITY e \"x\">]><freeTemplate/>", "document type"},
        BadFile{"TooDeep", QByteArray("<a>").repeated(40) + QByteArray("</a>").repeated(40),
                "deeper"},
        BadFile{
            "TooLarge",
            "<freeTemplate>" + QByteArray(PJTemplateReader::kMaxFileBytes, ' ') + "</freeTemplate>",
            "larger"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
