// The value the start program gives GLIBC_TUNABLES, which the benchmarks run under too: the four
// tunables the header's measurements chose, with their values; ours first, the user's own after
// them (later tunables win), never ours twice; and what the C library of the started program
// makes of them.
#include "app/MemoryTunables.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr unsigned long long kMiB = 1024 * 1024;

// The tunables the header's measurements justify, as the C library names them: huge pages on, the
// heap grown 4 MB at a time, the mmap threshold where the dynamic one ends up (32 MB) and memory
// given back above 64 MB free.
const std::map<std::string, unsigned long long> kChosen = {
    {"glibc.malloc.hugetlb", 1},
    {"glibc.malloc.top_pad", 4 * kMiB},
    {"glibc.malloc.mmap_threshold", 32 * kMiB},
    {"glibc.malloc.trim_threshold", 64 * kMiB},
};

TEST(MemoryTunablesValueTest, HoldsTheFourChosenTunablesWithTheirValues) {
    std::map<std::string, unsigned long long> found;
    std::string rest = memorytunables::kTunables;
    while (!rest.empty()) {
        const std::string tunable = rest.substr(0, rest.find(':'));
        rest.erase(0, tunable.size() + (tunable.size() < rest.size() ? 1 : 0));
        const size_t equals = tunable.find('=');
        ASSERT_NE(equals, std::string::npos) << tunable;
        const std::string number = tunable.substr(equals + 1);
        ASSERT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << tunable;
        EXPECT_TRUE(found.emplace(tunable.substr(0, equals), std::stoull(number)).second)
            << tunable << " twice";
    }
    EXPECT_EQ(found, kChosen);
}

// The dynamic loader this test program runs under, which also lists the tunables it was given.
std::string dynamicLoader() {
    std::string path;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_INTERP) {
                    *static_cast<std::string*>(out) =
                        reinterpret_cast<const char*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                }
            }
            return 1;  // the first object is the program itself
        },
        &path);
    return path;
}

// The malloc tunables the C library of the program the start program becomes has taken in: the
// start program is copied into a folder where "pelmora-app" is the dynamic loader, which lists
// its tunables when asked.
QMap<QString, QString> tunablesTakenIn(const QString& own) {
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    const QString start = folder.filePath(QStringLiteral("pelmora"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(PELMORA_EXECUTABLE), start));
    EXPECT_TRUE(QFile::link(QString::fromStdString(dynamicLoader()),
                            folder.filePath(QStringLiteral("pelmora-app"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    if (!own.isEmpty()) {
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), own);
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(start, {QStringLiteral("--list-tunables")});
    EXPECT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Lines such as "glibc.malloc.top_pad: 0x400000 (min: 0x0, max: 0xffffffffffffffff)".
    QMap<QString, QString> taken;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 2 && parts[0].startsWith("glibc.malloc.")) {
            taken.insert(QString::fromLatin1(parts[0].chopped(1)), QString::fromLatin1(parts[1]));
        }
    }
    return taken;
}

std::string hex(unsigned long long value) {
    return "0x" + QString::number(value, 16).toStdString();
}

TEST(MemoryTunablesStartTest, TheStartedProgramRunsUnderTheChosenValues) {
    const QMap<QString, QString> taken = tunablesTakenIn({});
    for (const auto& [name, value] : kChosen) {
        EXPECT_EQ(taken.value(QString::fromStdString(name)).toStdString(), hex(value)) << name;
    }
}

TEST(MemoryTunablesStartTest, TheUsersOwnValuesWin) {
    const QMap<QString, QString> taken =
        tunablesTakenIn(QStringLiteral("glibc.malloc.top_pad=0:glibc.malloc.tcache_count=3"));
    EXPECT_EQ(taken.value(QStringLiteral("glibc.malloc.top_pad")).toStdString(), hex(0));
    EXPECT_EQ(taken.value(QStringLiteral("glibc.malloc.tcache_count")).toStdString(), hex(3));
    EXPECT_EQ(taken.value(QStringLiteral("glibc.malloc.hugetlb")).toStdString(), hex(1));
    EXPECT_EQ(taken.value(QStringLiteral("glibc.malloc.mmap_threshold")).toStdString(),
              hex(32 * kMiB));
}

// The application's own tunables, as the start program writes them.
const std::string kOurs = memorytunables::kTunables;
const std::string kOursAndTheUsers = kOurs + ":glibc.malloc.tcache_count=0";
// Starts like ours, but its last number is longer.
const std::string kLongerThanOurs = kOurs + "0";

struct ComposeCase {
    const char* name;
    const char* own;  // null: the variable is unset
    std::string expected;
};

class MemoryTunablesTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(MemoryTunablesTest, OursComeFirstAndTheUsersWin) {
    char out[512];
    ASSERT_TRUE(memorytunables::compose(GetParam().own, out, sizeof out));
    EXPECT_EQ(std::string(out), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, MemoryTunablesTest,
    ::testing::Values(
        ComposeCase{"Unset", nullptr, kOurs}, ComposeCase{"Empty", "", kOurs},
        ComposeCase{"UsersOwn", "glibc.malloc.hugetlb=0", kOurs + ":glibc.malloc.hugetlb=0"},
        // A program started again under them (the benchmarks) keeps the value as it is.
        ComposeCase{"AlreadyOurs", memorytunables::kTunables, kOurs},
        ComposeCase{"AlreadyOursAndTheUsers", kOursAndTheUsers.c_str(), kOursAndTheUsers},
        // Only the whole of ours counts as ours: a value that merely starts like it is the
        // user's own.
        ComposeCase{"LongerValue", kLongerThanOurs.c_str(), kOurs + ":" + kLongerThanOurs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryTunablesFitTest, AValueTooLongToAddToIsRefused) {
    const std::string own(300, 'x');
    char out[256];
    EXPECT_FALSE(memorytunables::compose(own.c_str(), out, sizeof out));
    char exact[sizeof memorytunables::kTunables];
    EXPECT_TRUE(memorytunables::compose(nullptr, exact, sizeof exact));  // just fits
    // One byte short; the size is read at run time, or the compiler sees the cut coming.
    volatile std::size_t shortSize = sizeof memorytunables::kTunables - 1;
    std::vector<char> tooShort(shortSize);
    EXPECT_FALSE(memorytunables::compose(nullptr, tooShort.data(), shortSize));
}

}  // namespace
