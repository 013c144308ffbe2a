// The main thread before the application object is made and after it has gone: still the main
// thread (platform::isMainThread), so a picture from another host is not decoded on it then either,
// and a reader that waits for the picture pool there blocks until the picture is decoded (no run
// loop can turn without the application object). This program makes no application object of its
// own; ctest runs each case in a process of its own.
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/core/MainThread.h"
#include "platform/core/NestedWait.h"
#include "platform/services/OutsidePicture.h"

namespace {

using platform::isMainThread;
using platform::OutsidePicture;

QByteArray png() {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool anySize(const QSize&) {
    return true;
}

bool askedOnAnotherThread() {
    std::atomic<bool> main = true;
    std::thread other([&main] { main = isMainThread(); });
    other.join();
    return main;
}

// What holds with no application object, whether none was made yet or one has gone.
void expectTheMainThreadKept() {
    EXPECT_TRUE(isMainThread());
    EXPECT_FALSE(askedOnAnotherThread());
    // Refused on the main thread...
    const QByteArray bytes = png();
    EXPECT_TRUE(OutsidePicture::decode(bytes, anySize).isNull());
    // ...and decoded on the pool for a reader there, which waits for it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("tile.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    EXPECT_EQ(OutsidePicture::decodeFile(file.fileName(), anySize, bytes.size()).size(),
              QSize(16, 12));
}

TEST(MainThreadWithoutApplicationTest, BeforeTheApplicationObjectIsMade) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    expectTheMainThreadKept();
}

TEST(MainThreadWithoutApplicationTest, AfterTheApplicationObjectHasGone) {
    {
        int argc = 1;
        char name[] = "withoutapp_tests";
        char* argv[] = {name, nullptr};
        const QCoreApplication app(argc, argv);
        EXPECT_TRUE(isMainThread());
    }
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    expectTheMainThreadKept();
}

// Without an application object no loop runs to hear finish(): the wait blocks its thread until
// it comes.
TEST(MainThreadWithoutApplicationTest, AWaitEndsWhenFinishedFromAnotherThread) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    platform::NestedWait wait;
    std::thread worker([&wait] { wait.finish(); });
    wait.wait();
    worker.join();
    EXPECT_TRUE(wait.isFinished());
}

}  // namespace
