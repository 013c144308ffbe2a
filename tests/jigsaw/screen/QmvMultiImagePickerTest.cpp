/*
 * Drives the multi-photo picker with limits of two to ten photos and a 720 x 720 box, through its
 * picker controller, its confirm strip and a recording delegate. Each test shows a root view
 * controller, makes a picker, picks generated JPEGs from a scoped library, and waits for the
 * picker to stop processing after every pick. It then checks the stored list, the strip's cells
 * and count label, any visible alert, whether the picker is still presented, and what the delegate
 * received. A picker is created in SetUp and deleted in TearDown before the UI settles.
 */
#include "jigsaw/screen/QmvMultiImagePicker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "jigsaw/screen/ScreenTestSupport.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

using platform::ViewController;

namespace {

class Recorder : public QmvMultiImagePickerDelegate {
public:
    void multiImagePickerDidFinishLoadImages(QmvMultiImagePicker* picker,
                                             const QList<QImage>& images) override {
        ++calls;
        received = images;
    }
    int calls = 0;
    QList<QImage> received;
};

class QmvMultiImagePickerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // An unusable library ends the test here, before any view is built.
        ASSERT_TRUE(m_library.isValid());
        showRoot(new ViewController);
        m_picker = new QmvMultiImagePicker;
        m_picker->setDelegate(&m_recorder);
        m_picker->setLimitedMin(2);
        m_picker->setLimitedMax(10);
        // Picked photos larger than this box are scaled down to fit inside it.
        m_picker->setLimitedSize(QSizeF(720, 720));
    }
    void TearDown() override {
        delete m_picker;
        testsupport::settle();
        UiTest::TearDown();
    }
    // A JPEG of that size in the library; the colour tells the photos apart.
    QString photo(int index, QSize size = {40, 30}) {
        // Indices are padded to three digits and the hue steps by 30, so photo(0) and photo(1)
        // have hues 0 and 30.
        const QString path = QDir(m_library.path())
                                 .filePath(QStringLiteral("p%1.jpg").arg(index, 3, 10, QChar('0')));
        EXPECT_TRUE(
            jigsawtest::writePicture(path, size, QColor::fromHsv(index * 30 % 360, 255, 255)));
        return path;
    }
    void show() {
        m_picker->show();
        testsupport::settle();
    }
    void pick(const QString& path) {
        m_picker->pickerController()->pickPictureAtPath(path);
        ASSERT_TRUE(jigsawtest::waitFor([this] { return !m_picker->isProcessing(); }));
        testsupport::settle();
    }
    // Picks photos 0 to count - 1 in order, each as a new file.
    void pickCount(int count) {
        for (int i = 0; i < count; ++i) {
            pick(photo(i));
        }
    }
    // The picker shows as the controller presented on the root; when nothing is presented, the
    // picker has closed.
    bool pickerIsUp() {
        return window()->rootViewController()->presentedViewController() != nullptr;
    }
    // The visible alert's message; empty when none shows.
    static QString alertMessage() {
        platform::AlertView* alert = testsupport::visibleAlert();
        return alert ? alert->message() : QString();
    }

    jigsawtest::ScopedPhotoLibrary m_library;
    Recorder m_recorder;
    QmvMultiImagePicker* m_picker = nullptr;
};

TEST_F(QmvMultiImagePickerTest, ScalesLargePhotosToFitAndKeepsSmallOnes) {
    struct Case {
        QSize photo;
        QSizeF limit;
        QSize stored;
    };
    // Each stored size keeps the photo's aspect ratio within the box. For example, 2048 x 1536 in
    // 720 x 720 scales by 720 / 2048 to give 720 x 540, and 4000 x 3000 in 360 x 360 gives 360 x
    // 270. The 700 x 700 photo already fits and is stored as it is.
    const Case cases[] = {
        {{2048, 1536}, {720, 720}, {720, 540}},
        {{1536, 2048}, {720, 720}, {540, 720}},
        {{700, 700}, {720, 720}, {700, 700}},
        {{4000, 3000}, {360, 360}, {360, 270}},
    };
    show();
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        // Each case sets its own box before its pick.
        m_picker->setLimitedSize(c.limit);
        pick(photo(index++, c.photo));
        // index has already been advanced, so it equals the number of photos picked so far.
        ASSERT_EQ(m_picker->allImages().size(), index);
        EXPECT_EQ(m_picker->allImages().last().size(), c.stored);
    }
}

// The strip's narrow buttons read whole at every window scale: "Confirm" shrinks to fit rather
// than showing as "C…m".
TEST_F(QmvMultiImagePickerTest, TheStripsButtonTitlesReadWhole) {
    show();
    for (const double scale : testsupport::kCheckedScales) {
        SCOPED_TRACE(testsupport::scaleName(scale));
        window()->setScale(scale);
        testsupport::settle();
        // The strip is fetched again at each scale because the layout is redone after the scale
        // changes.
        QmvImagesConfirmView* strip = m_picker->confirmView();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->confirmButton()->titleLabel()->text(), QStringLiteral("Confirm"));
        const QList<testsupport::TextMisfit> misfits = testsupport::textMisfits(strip, scale);
        EXPECT_TRUE(misfits.isEmpty()) << testsupport::describeMisfits(misfits);
    }
    // The window is put back to scale 1 once the sweep is done.
    window()->setScale(1);
}

TEST_F(QmvMultiImagePickerTest, AnEleventhPhotoIsRefusedWithTheMaximum) {
    show();
    pickCount(10);
    ASSERT_EQ(m_picker->allImages().size(), 10);
    pick(photo(10));
    // The eleventh pick raises the maximum alert, and the list and cells stay at ten.
    EXPECT_EQ(alertMessage(), QStringLiteral("You can not select more than 10 photos"));
    testsupport::answerAlert(0);
    EXPECT_EQ(m_picker->allImages().size(), 10);
    EXPECT_EQ(m_picker->confirmView()->cells().size(), 10);
}

TEST_F(QmvMultiImagePickerTest, ConfirmNeedsTheMinimumThenHandsOverThePhotosInOrder) {
    show();
    pickCount(1);
    testsupport::tap(m_picker->confirmView()->confirmButton());
    testsupport::settle();
    EXPECT_EQ(alertMessage(), QStringLiteral("You must select at least 2 photos"));
    testsupport::answerAlert(0);
    EXPECT_EQ(m_recorder.calls, 0);
    EXPECT_TRUE(pickerIsUp());

    pick(photo(1));
    testsupport::tap(m_picker->confirmView()->confirmButton());
    testsupport::settle();
    EXPECT_EQ(m_recorder.calls, 1);
    ASSERT_EQ(m_recorder.received.size(), 2);
    // JPEG moves hues a little.
    EXPECT_NEAR(m_recorder.received.at(0).pixelColor(5, 5).hue(), 0, 4);
    EXPECT_NEAR(m_recorder.received.at(1).pixelColor(5, 5).hue(), 30, 4);
    EXPECT_TRUE(jigsawtest::waitFor([this] { return !pickerIsUp(); }));
    // A successful confirm closes the picker and empties its list.
    EXPECT_TRUE(m_picker->allImages().isEmpty());
}

TEST_F(QmvMultiImagePickerTest, BackAndCancelCloseWithoutTellingTheDelegate) {
    show();
    pickCount(2);
    // Back closes the picker but keeps the list for the next showing. Cancel, by contrast, drops
    // the list, and neither one calls the delegate.
    testsupport::tap(m_picker->confirmView()->backButton());
    EXPECT_TRUE(jigsawtest::waitFor([this] { return !pickerIsUp(); }));
    EXPECT_EQ(m_picker->allImages().size(), 2);  // Back keeps the list

    show();
    m_picker->pickerController()->cancel();
    EXPECT_TRUE(jigsawtest::waitFor([this] { return !pickerIsUp(); }));
    EXPECT_TRUE(m_picker->allImages().isEmpty());  // Cancel drops it
    EXPECT_EQ(m_recorder.calls, 0);
}

TEST_F(QmvMultiImagePickerTest, ClosingAThumbnailRemovesThatPhoto) {
    show();
    pickCount(3);
    const QImage third = m_picker->allImages().at(2);
    // Closing the middle cell removes the second photo, and the third moves up to index 1.
    testsupport::tap(m_picker->confirmView()->cells().at(1)->closeButton());
    testsupport::settle();
    ASSERT_EQ(m_picker->allImages().size(), 2);
    EXPECT_EQ(m_picker->allImages().at(1), third);
    EXPECT_EQ(m_picker->confirmView()->selectedCountLabel()->text(), QStringLiteral("  2 photos"));
}

// With limits of two and ten, twelve photos and one photo are both ignored, while three are taken
// along with their cells.
TEST_F(QmvMultiImagePickerTest, PrefillingOutsideTheLimitsIsIgnored) {
    const QList<QImage> twelve(12, jigsawtest::filled(QSize(4, 4), Qt::blue));
    m_picker->setDefaultImages(twelve);
    EXPECT_TRUE(m_picker->allImages().isEmpty());
    m_picker->setDefaultImages(twelve.mid(0, 1));
    EXPECT_TRUE(m_picker->allImages().isEmpty());
    m_picker->setDefaultImages(twelve.mid(0, 3));
    EXPECT_EQ(m_picker->allImages().size(), 3);
    EXPECT_EQ(m_picker->confirmView()->cells().size(), 3);
}

}  // namespace
