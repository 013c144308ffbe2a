// The main thread while the application object lives: its own thread, and no other (a QThread, a
// thread Qt never made, a worker of the picture pool). Before the object is made and after it has
// gone: tests/withoutapp.
#include "platform/core/MainThread.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/services/OutsidePicture.h"
#include "support/PlatformTest.h"

namespace {

using platform::isMainThread;

using MainThreadTest = testsupport::PlatformTest;

TEST_F(MainThreadTest, TheApplicationObjectsThreadIsTheMainThread) {
    ASSERT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    EXPECT_TRUE(isMainThread());
}

TEST_F(MainThreadTest, NoOtherThreadIsTheMainThread) {
    std::atomic<int> asked = 0;
    std::atomic<int> main = 0;
    const auto ask = [&] {
        main += isMainThread() ? 1 : 0;
        ++asked;
    };
    std::unique_ptr<QThread> qtThread(QThread::create(ask));
    qtThread->start();
    ASSERT_TRUE(qtThread->wait());
    std::thread plain(ask);
    plain.join();
    platform::OutsidePicture::decoders().start(ask);
    platform::OutsidePicture::decoders().waitForDone();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(main, 0);
}

}  // namespace
