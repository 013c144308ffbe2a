/*
 * Drives ImagePickerController through a real view hierarchy, with a temporary folder as the photo
 * library. An environment variable set in SetUp points to the folder, and TearDown restores it.
 * Each test presents the picker modally on a root view controller and waits for grid thumbnails to
 * reach a state. It then taps or calls into the picker and checks what the Recorder delegate
 * received. setDecoder replaces thumbnail decoding; the tests use it to count decodes and to hold
 * one back until the picker has closed.
 */
#include "platform/services/ImagePickerController.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

#include "platform/services/PhotoLibraryGridCell.h"
#include "platform/services/PhotoLibraryGridController.h"
#include "platform/services/PhotoThumbnailLoader.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::ImagePickerController;
using platform::PhotoLibraryGridCell;
using platform::PhotoThumbnailLoader;
using testsupport::settle;

// Logs each delegate call as a line of text and dismisses the picker from inside the call; a pick
// logs its file name and keeps the full image in original.
class Recorder : public platform::ImagePickerControllerDelegate {
public:
    QStringList events;
    QImage original;
    // Takes the dismissed picker, when set, so that it can be presented again.
    QObject* keeper = nullptr;
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        ImagePickerController* picker, const platform::ImagePickerMediaInfo& info) override {
        events << QStringLiteral("picked ") + QFileInfo(info.filePath()).fileName();
        EXPECT_EQ(info.mediaType(), QStringLiteral("public.image"));
        original = info.originalImage();
        // Dismissing without animation takes effect before the tap returns, so the test checks the
        // presented controller right after tapping.
        picker->dismissModalViewControllerAnimated(false);
        if (keeper) {
            picker->setParent(keeper);
        }
    }
    void imagePickerControllerDidCancel(ImagePickerController* picker) override {
        events << QStringLiteral("cancelled");
        picker->dismissModalViewControllerAnimated(false);
    }
};

class ImagePickerControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(library.isValid());
        // The old value is kept, null when unset, so TearDown can tell an unset variable from an
        // empty one.
        m_previous = qgetenv("PELMORA_PHOTO_LIBRARY");
        qputenv("PELMORA_PHOTO_LIBRARY", library.path().toUtf8());
        root = showRoot(new platform::ViewController);
    }
    void TearDown() override {
        // The window lets go of the root before the root is deleted.
        window()->setRootViewController(nullptr);
        delete root;
        if (m_previous.isNull()) {
            qunsetenv("PELMORA_PHOTO_LIBRARY");
        } else {
            qputenv("PELMORA_PHOTO_LIBRARY", m_previous);
        }
        UiTest::TearDown();
    }
    // Saves a solid-colour JPEG of the given size into the library and returns its path; the file
    // name decides its place in the listing.
    QString addPicture(const QString& name, QSize size, const QColor& color) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = QDir(library.path()).filePath(name);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
    ImagePickerController* present(Recorder* recorder) {
        picker = new ImagePickerController;
        picker->setDelegate(recorder);
        root->presentModalViewControllerAnimated(picker, false);
        settle();
        return picker;
    }
    // Each cell holds four slots, so a picture's slot is its listing index modulo 4 (index 5 is
    // slot 1 of the second cell); a picture with no cell reads as Empty.
    PhotoLibraryGridCell::SlotState stateOf(const QString& path) {
        platform::PhotoLibraryGridController* grid = picker->gridController();
        PhotoLibraryGridCell* cell = grid->cellForPath(path);
        return cell ? cell->stateAt(int(grid->picturePaths().indexOf(path)) % 4)
                    : PhotoLibraryGridCell::SlotState::Empty;
    }

    QTemporaryDir library;
    platform::ViewController* root = nullptr;
    // QPointer becomes null if the dismissed picker is deleted.
    QPointer<ImagePickerController> picker;

private:
    QByteArray m_previous;
};

TEST_F(ImagePickerControllerTest, TheCameraIsUnavailableAndTheLibraryAlwaysIs) {
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(
        ImagePickerController::SourceType::PhotoLibrary));
    EXPECT_FALSE(
        ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera));
    Recorder recorder;
    addPicture(QStringLiteral("a.jpg"), {20, 20}, Qt::red);
    auto* made = new ImagePickerController;
    {
        LogCapture log;
        // Asking for the camera logs that it is not available; presented anyway, the grid lists
        // nothing and shows "No Camera".
        made->setSourceType(ImagePickerController::SourceType::Camera);
        EXPECT_TRUE(log.contains(QStringLiteral("not available")));
    }
    made->setDelegate(&recorder);
    root->presentModalViewControllerAnimated(made, false);
    settle();
    EXPECT_TRUE(made->gridController()->picturePaths().isEmpty());
    EXPECT_EQ(made->gridController()->emptyLabel()->text(), QStringLiteral("No Camera"));
    EXPECT_TRUE(testsupport::isShown(made->gridController()->emptyLabel()));
}

TEST_F(ImagePickerControllerTest, ATappedThumbnailIsThePickAndCancelIsACancel) {
    const QString red = addPicture(QStringLiteral("1.jpg"), {300, 200}, Qt::red);
    const QString blue = addPicture(QStringLiteral("2.jpg"), {200, 300}, Qt::blue);
    Recorder recorder;
    QObject keeper;
    recorder.keeper = &keeper;
    present(&recorder);
    EXPECT_EQ(picker->gridController()->title(), QStringLiteral("Photos"));
    // The listing follows file names, so 1.jpg comes before 2.jpg, and the later 0.jpg comes
    // first.
    EXPECT_EQ(picker->gridController()->picturePaths(), (QStringList{red, blue}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return stateOf(blue) == PhotoLibraryGridCell::SlotState::Shown; }, 10000));
    // blue is index 1, so its button is slot 1 of the first cell.
    testsupport::tap(picker->gridController()->cellForPath(blue)->buttonAt(1));
    EXPECT_EQ(recorder.events, QStringList{"picked 2.jpg"});
    // The delegate gets the full 200×300 original, not the thumbnail.
    EXPECT_EQ(recorder.original.size(), QSize(200, 300));
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Presented again it lists the folder anew; Cancel answers a cancel.
    const QString green = addPicture(QStringLiteral("0.jpg"), {50, 50}, Qt::green);
    // Presenting the same picker again is possible because keeper took it on the pick.
    root->presentModalViewControllerAnimated(picker, false);
    settle();
    EXPECT_EQ(picker->gridController()->picturePaths(), (QStringList{green, red, blue}));
    // The right bar button is Cancel.
    picker->gridController()->navigationItem()->rightBarButtonItem()->sendAction();
    settle();
    EXPECT_EQ(recorder.events, (QStringList{"picked 2.jpg", "cancelled"}));
}

TEST_F(ImagePickerControllerTest, ARefusedPictureShowsACrossedTileAndCannotBePicked) {
    const QString fine = addPicture(QStringLiteral("a.jpg"), {64, 64}, Qt::gray);
    const QString broken = QDir(library.path()).filePath(QStringLiteral("b.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture here");
    file.close();
    Recorder recorder;
    LogCapture log;
    present(&recorder);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return stateOf(broken) == PhotoLibraryGridCell::SlotState::Refused &&
                   stateOf(fine) == PhotoLibraryGridCell::SlotState::Shown;
        },
        10000));
    // Neither tapping the refused tile nor picking its path directly reaches the delegate.
    testsupport::tap(picker->gridController()->cellForPath(broken)->buttonAt(1));
    picker->pickPictureAtPath(broken);
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(ImagePickerControllerTest, AFolderOfThousandsOpensAtOnceAndDecodesOnlyWhatIsShown) {
    const QString one = addPicture(QStringLiteral("seed.jpg"), {64, 48}, Qt::darkCyan);
    for (int i = 0; i < 2000; ++i) {
        // Symbolic links to one seed make 2000 entries without writing 2000 images; with the seed,
        // the listing holds 2001 paths.
        ASSERT_TRUE(QFile::link(
            one,
            QDir(library.path()).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QChar('0')))));
    }
    std::atomic<int> decoded = 0;
    auto* made = new ImagePickerController;
    made->setDecoder([&decoded](const QString& path, const QSize& size) {
        ++decoded;
        return platform::PhotoLibrary::decodeWithQt(path, size);
    });
    picker = made;
    Recorder recorder;
    made->setDelegate(&recorder);
    root->presentModalViewControllerAnimated(made, false);
    settle();
    EXPECT_EQ(made->gridController()->picturePaths().size(), 2001);
    // Waits for queued decodes so the count is final.
    made->thumbnailLoader()->waitForJobs();
    // The rows on screen (and a row of margin at most) asked for their thumbnails, no more.
    EXPECT_GT(decoded.load(), 0);
    // Eight rows of four slots at most.
    EXPECT_LE(decoded.load(), 4 * 8);
}

TEST_F(ImagePickerControllerTest, ThumbnailsArrivingAfterThePickerClosedChangeNothing) {
    const QString slow = addPicture(QStringLiteral("slow.jpg"), {64, 64}, Qt::magenta);
    std::atomic<bool> release = false;
    auto* made = new ImagePickerController;
    // The decode blocks its worker until release is set, so this thumbnail can only arrive after
    // the picker is cancelled.
    made->setDecoder([&release](const QString& path, const QSize& size) {
        while (!release.load()) {
            QThread::msleep(5);
        }
        return platform::PhotoLibrary::decodeWithQt(path, size);
    });
    picker = made;
    Recorder recorder;
    made->setDelegate(&recorder);
    root->presentModalViewControllerAnimated(made, false);
    settle();
    // The slot shows Loading while the decode is held back.
    EXPECT_EQ(stateOf(slow), PhotoLibraryGridCell::SlotState::Loading);
    PhotoThumbnailLoader* loader = made->thumbnailLoader();
    int arrivals = 0;
    QObject::connect(loader, &PhotoThumbnailLoader::thumbnailLoaded, loader,
                     [&arrivals] { ++arrivals; });

    // Cancel goes to the delegate, which dismisses the picker.
    made->cancel();
    QObject keeper;  // keeps the dismissed picker to look at it
    made->setParent(&keeper);
    settle();
    // Only now may the held decode finish.
    release = true;
    loader->waitForJobs();
    settle();
    // No thumbnailLoaded signal fires and the loader keeps nothing for the path, so the late
    // result is dropped.
    EXPECT_EQ(arrivals, 0);
    EXPECT_EQ(loader->state(slow), PhotoThumbnailLoader::State::Absent);
    EXPECT_EQ(recorder.events, QStringList{"cancelled"});
}

}  // namespace
