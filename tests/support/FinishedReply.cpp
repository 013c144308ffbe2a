/*
 * Takes ownership of a bounded reply and runs the Qt event loop until it finishes; after a minute
 * it records a non-fatal test failure and returns the reply unfinished.
 */
#include "support/FinishedReply.h"

#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

std::unique_ptr<platform::BoundedReply> finishedReply(
    const QNetworkRequest& request, const platform::BoundedReply::Limits& limits) {
    return finishedReply(platform::BoundedReply::get(request, limits));
}

std::unique_ptr<platform::BoundedReply> finishedReply(platform::BoundedReply* started) {
    std::unique_ptr<platform::BoundedReply> reply(started);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60000))
        << "no end within a minute";
    return reply;
}

}  // namespace testsupport
