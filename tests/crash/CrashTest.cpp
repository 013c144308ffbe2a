// Crash safety: each operation of CrashOperations.h runs in a child process on a fresh data
// folder and is killed with SIGKILL at one point of a sweep spread over its measured duration
// (the last points fall just after it ended). A new child then starts on the same folder and
// checks what must hold after any kill: a sound database, whole photos with their rows, no
// leftovers of interrupted writes, and each store reading back its old or its new value. After a
// run that ended before the kill, the check's launch must make no rendition again.
//
// The sweep has PELMORA_CRASH_POINTS points per operation (20 by default, for CI); a longer sweep
// by hand: PELMORA_CRASH_POINTS=200 tests/crash_tests. One more case per operation lets the run
// end by itself. Each case prints one "[crash]" line with where the kill landed and what the
// check found.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crash/CrashOperations.h"

namespace {

using namespace std::chrono_literals;

constexpr int kDefaultPoints = 20;
// How far past the measured end the sweep reaches, so some kills land on a finished operation.
constexpr double kSweepReach = 1.15;
constexpr int kStepTimeoutMs = 60'000;

struct KillPoint {
    std::string operation;
    int index = 0;
    int count = 0;
    // The point past the sweep: the run is left to end by itself, whatever the timings.
    bool isCleanRun() const { return index == count; }
};

// Failure messages name the point as the test name does, never by the struct's bytes.
void PrintTo(const KillPoint& point, std::ostream* out) {
    if (point.isCleanRun()) {
        *out << point.operation << " run to its end";
    } else {
        *out << point.operation << " kill " << point.index << " of " << point.count;
    }
}

int pointCount() {
    bool ok = false;
    const int points = qEnvironmentVariableIntValue("PELMORA_CRASH_POINTS", &ok);
    return ok && points >= 2 ? points : kDefaultPoints;
}

std::vector<KillPoint> killPoints() {
    std::vector<KillPoint> points;
    const int count = pointCount();
    for (const std::string_view operation : crashtest::kOperations) {
        for (int index = 0; index <= count; ++index) {
            points.push_back({std::string(operation), index, count});
        }
    }
    return points;
}

std::string pointName(const testing::TestParamInfo<KillPoint>& info) {
    if (info.param.isCleanRun()) {
        return info.param.operation + "_CleanRun";
    }
    const int width = static_cast<int>(std::to_string(info.param.count).size());
    std::string number = std::to_string(info.param.index);
    number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
    return info.param.operation + "_Kill" + number;
}

struct StepResult {
    int exitCode = -1;
    bool crashed = false;
    QString output;  // stdout and stderr
};

QProcessEnvironment childEnvironment(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELMORA_HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

void startChild(QProcess& child, const QString& home, const std::string& operation,
                const char* step) {
    child.setProcessEnvironment(childEnvironment(home));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(PELMORA_CRASH_CHILD),
                {QString::fromStdString(operation), QString::fromLatin1(step)});
}

StepResult finish(QProcess& child) {
    StepResult result;
    if (!child.waitForFinished(kStepTimeoutMs)) {
        child.kill();
        child.waitForFinished();
    }
    result.crashed = child.exitStatus() == QProcess::CrashExit;
    result.exitCode = child.exitCode();
    result.output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
    return result;
}

StepResult runStep(const QString& home, const std::string& operation, const char* step) {
    QProcess child;
    startChild(child, home, operation, step);
    return finish(child);
}

// Waits for the child's "begin" line; the output read so far.
bool waitForBegin(QProcess& child, QByteArray& output) {
    const QByteArray begin = QByteArray(crashtest::kBeginLine.data()) + '\n';
    while (!output.contains(begin)) {
        if (!child.waitForReadyRead(kStepTimeoutMs)) {
            return false;
        }
        output += child.readAllStandardOutput();
    }
    return true;
}

// The operation's duration in microseconds from one full run on a folder of its own, kept beside
// the test program so later cases of the same build of the child do not measure again.
qint64 measuredDuration(const std::string& operation) {
    QSettings cache(QCoreApplication::applicationDirPath() + QStringLiteral("/crash_timings.ini"),
                    QSettings::IniFormat);
    const qint64 build =
        QFileInfo(QStringLiteral(PELMORA_CRASH_CHILD)).lastModified().toMSecsSinceEpoch();
    const QString key = QStringLiteral("%1/%2").arg(build).arg(QString::fromStdString(operation));
    if (const qint64 known = cache.value(key).toLongLong(); known > 0) {
        return known;
    }
    QTemporaryDir work;
    const QString home = work.filePath(QStringLiteral("home"));
    if (runStep(home, operation, "prepare").exitCode != 0) {
        return 0;
    }
    const StepResult run = runStep(home, operation, "run");
    const QByteArray endPrefix = QByteArray(crashtest::kEndLine.data()) + ' ';
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QString::fromLatin1(endPrefix))) {
            const qint64 took = line.mid(endPrefix.size()).toLongLong();
            cache.setValue(key, std::max<qint64>(took, 1));
            return took;
        }
    }
    return 0;
}

// The lines of `output` that start with `prefix`, without it.
QStringList linesAfter(const QString& output, const QString& prefix) {
    QStringList found;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix)) {
            found.append(line.mid(prefix.size()));
        }
    }
    return found;
}

class CrashTest : public testing::TestWithParam<KillPoint> {};

TEST_P(CrashTest, InvariantsHoldAfterKill) {
    const KillPoint& point = GetParam();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString home = work.filePath(QStringLiteral("home"));

    const StepResult prepared = runStep(home, point.operation, "prepare");
    ASSERT_EQ(prepared.exitCode, 0) << prepared.output.toStdString();

    std::chrono::microseconds delay{0};
    qint64 duration = 0;
    StepResult killed;
    QByteArray output;
    if (point.isCleanRun()) {
        killed = runStep(home, point.operation, "run");
        ASSERT_EQ(killed.exitCode, 0) << killed.output.toStdString();
        output = killed.output.toUtf8();
    } else {
        duration = measuredDuration(point.operation);
        ASSERT_GT(duration, 0) << "the operation could not be timed";
        delay = std::chrono::microseconds(static_cast<qint64>(
            double(duration) * kSweepReach * point.index / double(std::max(point.count - 1, 1))));
        QProcess child;
        startChild(child, home, point.operation, "run");
        ASSERT_TRUE(waitForBegin(child, output)) << "the operation never began";
        std::this_thread::sleep_for(delay);
        child.kill();
        killed = finish(child);
        output += killed.output.toUtf8();
    }
    const bool ended = output.contains(QByteArray(crashtest::kEndLine.data()) + ' ');

    const StepResult check = runStep(home, point.operation, "check");
    const QStringList found =
        linesAfter(check.output, QString::fromLatin1(crashtest::kViolationPrefix.data()));
    // What the start-up repair of the checking launch mended.
    const qsizetype repairs = linesAfter(check.output, QStringLiteral("Repair: ")).size();
    std::cout << "[crash] " << point.operation;
    if (point.isCleanRun()) {
        std::cout << " run to its end";
    } else {
        std::cout << " kill " << point.index << "/" << point.count << " at " << delay.count()
                  << " us of " << duration << " us, " << (ended ? "after the end" : "inside");
    }
    std::cout << ", " << repairs << " repaired: "
              << (found.isEmpty() ? std::string("ok")
                                  : found.join(QStringLiteral("; ")).toStdString())
              << std::endl;
    EXPECT_FALSE(check.crashed) << check.output.toStdString();
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    // A run the kill came too late for ended as a user's would: the next launch finds nothing
    // cut short, so it makes no picture again.
    if (!killed.crashed && killed.exitCode == 0) {
        EXPECT_FALSE(check.output.contains(QLatin1String(crashtest::kRemadeText.data())))
            << "after a clean run:\n"
            << check.output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, CrashTest, testing::ValuesIn(killPoints()), pointName);

}  // namespace
