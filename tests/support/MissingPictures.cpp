/*
 * Collects the package pictures the platform loader reports missing and fails the running test
 * with them. installMissingPictureCheck stores the cleaned package folder, passes noteMissing to
 * setMissingPictureObserver and appends the listener. The listener clears the list as each test
 * starts and, at its end, adds a failure naming what it takes. While any AllowMissingPictures
 * lives, reports are dropped. The record is one static for all threads, with its list and folder
 * behind the mutex.
 */
#include "support/MissingPictures.h"

#include <QDir>

#include <atomic>
#include <mutex>
#include <utility>

#include <gtest/gtest.h>

#include "platform/core/Bundle.h"
#include "platform/ui/PackageImage.h"

namespace testsupport {
namespace {

struct Record {
    std::mutex mutex;
    QString package;  // the built package's folder, ending in "/"
    QStringList missed;
    std::atomic<int> allowances = 0;
};

Record& record() {
    static Record instance;
    return instance;
}

void noteMissing(const QString& path) {
    Record& r = record();
    if (r.allowances.load() > 0) {
        return;
    }
    // Cleaning gives each path one spelling, so a/./b.png and a/b.png count once.
    const QString clean = QDir::cleanPath(path);
    const std::lock_guard lock(r.mutex);
    if (clean.startsWith(r.package) && !r.missed.contains(clean)) {
        r.missed.append(clean);
    }
}

// Reports at each test's end, while the test still owns the results (listeners hear the end in
// reverse order, so this runs before the printer reports the test).
class MissingPictureListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        const std::lock_guard lock(record().mutex);
        record().missed.clear();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const QStringList missed = takeMissedPictures();
        if (!missed.isEmpty()) {
            ADD_FAILURE() << "pictures asked for and missing from the package:\n  "
                          << missed.join(QStringLiteral("\n  ")).toStdString();
        }
    }
};

}  // namespace

void installMissingPictureCheck() {
    {
        const std::lock_guard lock(record().mutex);
        // The trailing / stops a sibling folder whose name merely begins with the package's from
        // matching.
        record().package = QDir::cleanPath(platform::Bundle::main().resourcePath()) + u'/';
    }
    platform::setMissingPictureObserver(noteMissing);
    ::testing::UnitTest::GetInstance()->listeners().Append(new MissingPictureListener);
}

QStringList takeMissedPictures() {
    const std::lock_guard lock(record().mutex);
    return std::exchange(record().missed, {});
}

AllowMissingPictures::AllowMissingPictures(const char*) {
    ++record().allowances;
}

AllowMissingPictures::~AllowMissingPictures() {
    --record().allowances;
}

}  // namespace testsupport
