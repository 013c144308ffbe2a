/*
 * Checks the log sink. LogCapture installs a collecting sink and puts back the one it replaced.
 * setLogSink returns the previous sink, and an empty sink sends lines to stderr again. Logging
 * from many threads at once loses no lines.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/LogCapture.h"

namespace {

TEST(LogTest, CaptureCollectsLinesAndRestoresTheOuterSink) {
    LogCapture outer;
    {
        LogCapture inner;
        platform::log(QStringLiteral("inner line"));
        EXPECT_EQ(inner.lines(), QStringList{QStringLiteral("inner line")});
    }
    platform::log(QStringLiteral("outer line"));
    EXPECT_EQ(outer.lines(), QStringList{QStringLiteral("outer line")});
}

TEST(LogTest, SetLogSinkReturnsThePreviousSinkAndAnEmptySinkRestoresStderr) {
    QStringList seen;
    // previous holds whatever sink was installed before and is restored at the end, so later tests
    // see it again.
    platform::LogSink previous =
        platform::setLogSink([&seen](const QString& line) { seen.append(line); });
    platform::log(QStringLiteral("one"));
    platform::LogSink mine = platform::setLogSink({});
    ASSERT_TRUE(mine);
    mine(QStringLiteral("two"));  // the returned sink is the one installed above
    EXPECT_EQ(seen, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    platform::log(QStringLiteral("to stderr"));  // must not reach `seen`
    EXPECT_EQ(seen.size(), 2);
    platform::setLogSink(std::move(previous));
}

TEST(LogTest, LinesFromManyThreadsAllArriveWhole) {
    LogCapture capture;
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i) {
                platform::log(QStringLiteral("thread %1 line %2").arg(t).arg(i));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const QStringList lines = capture.lines();
    // Eight threads of 200 lines each must give exactly 1600 lines, and the last line of the last
    // thread is checked as a sample.
    ASSERT_EQ(lines.size(), kThreads * kLinesEach);
    EXPECT_TRUE(capture.contains(QStringLiteral("thread 7 line 199")));
}

}  // namespace
