/*
 * Tests that OnDemandLibrary loads a library by soname or path and fills a table of function
 * pointers through a callback that pairs each exported name with a table field. table() is
 * expected to be non-null only when every listed name resolved. On any failure, the tests expect a
 * null table, an error text, and exactly one log line "Error: <description> <path> cannot be used:
 * <reason>". That line must appear only once, even after repeated table() calls. LogCapture
 * gathers the log lines written during each test.
 */
#include "platform/core/OnDemandLibrary.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

namespace {

// Both pointers start null, so a field the callback never filled stays nullptr.
struct MathTable {
    double (*cosine)(double) = nullptr;
    double (*squareRoot)(double) = nullptr;
};

using MathLibrary = platform::OnDemandLibrary<MathTable>;

// The callback gets the library's table and binds each field by reference, so resolved addresses
// land in the object that table() later returns.
platform::LibrarySymbols mathSymbols(MathTable& table) {
    return {{"cos", table.cosine}, {"sqrt", table.squareRoot}};
}

TEST(OnDemandLibraryTest, BindsEveryFunctionOfALibraryFoundBySoname) {
    LogCapture log;
    const MathLibrary library(QStringLiteral("the maths library"), QStringLiteral("libm.so.6"),
                              mathSymbols);
    const MathTable* table = library.table();
    ASSERT_NE(table, nullptr) << library.error().toStdString();
    // cos(0) and sqrt(16) are exact in double, so exact equality is sound here.
    EXPECT_EQ(table->cosine(0.0), 1.0);
    EXPECT_EQ(table->squareRoot(16.0), 4.0);
    EXPECT_TRUE(library.error().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST(OnDemandLibraryTest, AMissingLibraryIsReportedOnceWithTheLoadersMessage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("libpelmora_absent.so"));
    LogCapture log;
    const MathLibrary library(QStringLiteral("the absent module"), path, mathSymbols);
    EXPECT_EQ(library.table(), nullptr);
    // A second call must neither retry nor log again; the single-line assertion below checks the
    // log side.
    EXPECT_EQ(library.table(), nullptr);
    EXPECT_TRUE(library.error().contains(QStringLiteral("libpelmora_absent.so")))
        << library.error().toStdString();
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.lines().first().startsWith(
        QStringLiteral("Error: the absent module %1 cannot be used: ").arg(path)))
        << log.lines().first().toStdString();
}

struct PartlyMissingTable {
    double (*cosine)(double) = nullptr;
    void (*first)() = nullptr;
    void (*second)() = nullptr;
};

TEST(OnDemandLibraryTest, MissingFunctionsAreNamedTogetherInOneLineAndGiveNoTable) {
    LogCapture log;
    const platform::OnDemandLibrary<PartlyMissingTable> library(
        QStringLiteral("the maths library"), QStringLiteral("libm.so.6"),
        [](PartlyMissingTable& table) {
            // The real "cos" sits between two absent names. The error must list both missing
            // names, comma-separated and in the given order, and the one found still gives no
            // table.
            return platform::LibrarySymbols{{"pelmora_no_such_first", table.first},
                                            {"cos", table.cosine},
                                            {"pelmora_no_such_second", table.second}};
        });
    EXPECT_EQ(library.table(), nullptr);
    EXPECT_EQ(library.table(), nullptr);
    EXPECT_EQ(library.error(),
              QStringLiteral("no function pelmora_no_such_first, pelmora_no_such_second"));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral(
                               "Error: the maths library libm.so.6 cannot be used: no "
                               "function pelmora_no_such_first, pelmora_no_such_second")});
}

}  // namespace
