// The pool of outside pictures as its askers meet it: a decode queued behind busy workers runs
// only while whoever asked for it is still there; one whose asker went is dropped before it takes
// a worker, and its answer never comes.
#include "platform/services/OutsidePicture.h"

#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "support/HeldDecoders.h"

namespace {

using platform::OutsidePicture;

struct Asked {
    std::atomic<int> run = 0;
    int answered = 0;
};

// Queues `count` decodes of `asker` on the pool, counting those that ran and those answered.
void queueDecodes(QObject* asker, int count, Asked& asked) {
    for (int i = 0; i < count; ++i) {
        OutsidePicture::decodeOnWorker(
            asker,
            [&asked] {
                ++asked.run;
                return QImage();
            },
            [&asked](const QImage&) { ++asked.answered; });
    }
}

void runQueuedCalls() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST(OutsidePicturePool, AQueuedDecodeWhoseAskerWentNeverRuns) {
    constexpr int kQueued = 6;
    Asked ofGone;
    Asked ofStaying;
    QObject staying;
    {
        const testsupport::HeldDecoders held;
        auto gone = std::make_unique<QObject>();  // a screen, a tile loader
        queueDecodes(gone.get(), kQueued, ofGone);
        queueDecodes(&staying, kQueued, ofStaying);
        gone.reset();
    }
    OutsidePicture::decoders().waitForDone();
    runQueuedCalls();
    EXPECT_EQ(ofGone.run, 0) << "decodes of an asker that went took the workers";
    EXPECT_EQ(ofGone.answered, 0);
    EXPECT_EQ(ofStaying.run, kQueued);
    EXPECT_EQ(ofStaying.answered, kQueued);
}

// The same for other work on the pool (a received photo's renditions).
TEST(OutsidePicturePool, QueuedWorkWhoseAskerWentNeverRuns) {
    std::atomic<int> run = 0;
    int answered = 0;
    {
        const testsupport::HeldDecoders held;
        auto gone = std::make_unique<QObject>();
        for (int i = 0; i < 3; ++i) {
            OutsidePicture::runOnWorker(
                gone.get(), [&run] { ++run; }, [&answered] { ++answered; });
        }
        gone.reset();
    }
    OutsidePicture::decoders().waitForDone();
    runQueuedCalls();
    EXPECT_EQ(run, 0);
    EXPECT_EQ(answered, 0);
}

}  // namespace
