/*
 * Exercises MaskCache, a store of mask images under string keys that keeps their total bytes
 * within a limit set at construction by dropping the least recently used masks first. Each mask
 * here is a solid square whose red channel tags its key, so a lookup can be checked by one pixel.
 * find gives a null image for a key not held, and count and bytes report what is kept. The last
 * test shares one cache between four threads and checks the byte limit throughout.
 */
#include "factory/effects/MaskCache.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A 100 x 100 ARGB mask: 40 000 bytes, one "unit" of the cases below.
constexpr qsizetype kUnit = 100 * 100 * 4;

// A solid square; at the default side of 100 it is one kUnit, at 200 four.
QImage mask(QRgb colour, int side = 100) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QString key(int n) {
    return QStringLiteral("effect_mask/%1.jpg").arg(n);
}

TEST(MaskCacheTest, DropsTheLeastRecentlyUsedMasksToStayWithinItsBytes) {
    // Room for exactly three masks, so a fourth must push one out.
    MaskCache cache(3 * kUnit);
    for (int n = 0; n < 3; ++n) {
        cache.insert(key(n), mask(qRgb(n, 0, 0)));
    }
    // Using mask 0 makes mask 1 the least recently used one.
    EXPECT_EQ(cache.find(key(0)).pixel(0, 0), qRgb(0, 0, 0));
    cache.insert(key(3), mask(qRgb(3, 0, 0)));

    EXPECT_TRUE(cache.find(key(1)).isNull());
    for (int n : {0, 2, 3}) {
        EXPECT_EQ(cache.find(key(n)).pixel(0, 0), qRgb(n, 0, 0)) << n;
    }
    EXPECT_EQ(cache.count(), 3);
    EXPECT_EQ(cache.bytes(), 3 * kUnit);
}

TEST(MaskCacheTest, AMaskLargerThanEverythingIsNotKeptAndDropsNothing) {
    MaskCache cache(2 * kUnit);
    cache.insert(key(0), mask(qRgb(1, 2, 3)));
    // 160 000 bytes against a limit of 80 000: refused outright rather than emptying the cache to
    // make room.
    cache.insert(key(1), mask(qRgb(1, 2, 3), 200));  // four units

    EXPECT_TRUE(cache.find(key(1)).isNull());
    EXPECT_FALSE(cache.find(key(0)).isNull());
    EXPECT_EQ(cache.bytes(), kUnit);
}

TEST(MaskCacheTest, ReplacingAMaskCountsItsBytesOnce) {
    MaskCache cache(2 * kUnit);
    cache.insert(key(0), mask(qRgb(1, 0, 0)));
    // The same key again: the old mask's bytes are released, so two keys still fit in two units.
    cache.insert(key(0), mask(qRgb(2, 0, 0)));
    cache.insert(key(1), mask(qRgb(3, 0, 0)));

    EXPECT_EQ(cache.find(key(0)).pixel(0, 0), qRgb(2, 0, 0));
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.bytes(), 2 * kUnit);
    // A null image is not stored, so the count stays at 2.
    cache.insert(key(2), QImage());
    EXPECT_EQ(cache.count(), 2);
}

TEST(MaskCacheTest, ADroppedMaskStaysWholeForTheCallerThatHoldsIt) {
    MaskCache cache(kUnit);
    cache.insert(key(0), mask(qRgb(9, 8, 7)));
    // held shares the image data, so dropping key 0 from the cache does not take its pixels away.
    const QImage held = cache.find(key(0));
    cache.insert(key(1), mask(qRgb(0, 0, 0)));

    EXPECT_TRUE(cache.find(key(0)).isNull());
    EXPECT_EQ(held.pixel(50, 50), qRgb(9, 8, 7));
}

// The effect thumbnails look masks up on a worker while the editor applies on the main thread.
TEST(MaskCacheTest, ThreadsSharingTheCacheKeepItWithinItsBytes) {
    MaskCache cache(4 * kUnit);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([&cache, t] {
            for (int i = 0; i < 300; ++i) {
                // Ten keys over a cache of four masks, each thread starting from a different key,
                // so the threads insert and evict each other's masks all the time.
                const int n = (i * 7 + t) % 10;
                if (cache.find(key(n)).isNull()) {
                    cache.insert(key(n), mask(qRgb(n, 0, 0)));
                }
                EXPECT_LE(cache.bytes(), 4 * kUnit);
            }
        }));
        threads.back()->start();
    }
    for (const auto& thread : threads) {
        thread->wait();
    }
    EXPECT_LE(cache.count(), 4);
    // Every mask is one unit, so once all threads are done bytes must equal count times kUnit.
    EXPECT_EQ(cache.bytes(), cache.count() * kUnit);
}

}  // namespace
