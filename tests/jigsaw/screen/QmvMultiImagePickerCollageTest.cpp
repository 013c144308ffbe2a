// The multi-photo picker as the collage opens it: two to ten photos, a pre-fill that replaces the
// strip's thumbnails with the list, and a picked file checked again when it is read.
#include "jigsaw/screen/QmvMultiImagePicker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "jigsaw/screen/QmvImagePreviewCell.h"
#include "jigsaw/screen/ScreenTestSupport.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// Stands in for the picker's delegate: it counts each hand-over of photos and keeps the last list,
// so a test can prove that a refused confirm reached no one.
class Recorder : public QmvMultiImagePickerDelegate {
public:
    void multiImagePickerDidFinishLoadImages(QmvMultiImagePicker*,
                                             const QList<QImage>& images) override {
        ++calls;
        received = images;
    }
    int calls = 0;
    QList<QImage> received;
};

// Each test starts with a plain root view controller on screen and a fresh picker that reports to
// the recorder and uses the collage limits of two to ten photos.
class QmvMultiImagePickerCollageTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        showRoot(new platform::ViewController);
        m_picker = new QmvMultiImagePicker;
        m_picker->setDelegate(&m_recorder);
        m_picker->setCollageLimits();
    }
    void TearDown() override {
        // The picker is deleted first, and pending UI work is settled only after that, before the
        // base fixture tears the window down.
        delete m_picker;
        testsupport::settle();
        UiTest::TearDown();
    }
    // Writes a JPEG into the scoped library with the index padded to three digits and a hue of
    // index * 30 mod 360. For example, index 13 gives c013.jpg with hue 30. It uses EXPECT, not
    // ASSERT, because gtest's fatal assertions only compile in functions that return void.
    QString photo(int index, QSize size = {40, 30}) {
        const QString path = QDir(m_library.path())
                                 .filePath(QStringLiteral("c%1.jpg").arg(index, 3, 10, QChar('0')));
        EXPECT_TRUE(
            jigsawtest::writePicture(path, size, QColor::fromHsv(index * 30 % 360, 255, 255)));
        return path;
    }
    // Picks through the picker controller, as a user would, and then waits until the picker has
    // finished reading the file, so the next check sees the result. A failed wait ends only this
    // helper, not the calling test.
    void pick(const QString& path) {
        m_picker->pickerController()->pickPictureAtPath(path);
        ASSERT_TRUE(jigsawtest::waitFor([this] { return !m_picker->isProcessing(); }));
        testsupport::settle();
    }
    // An empty message stands for "no alert", which the loops below use to mean "not refused".
    static QString alertMessage() {
        platform::AlertView* alert = testsupport::visibleAlert();
        return alert ? alert->message() : QString();
    }
    QString countText() const { return m_picker->confirmView()->selectedCountLabel()->text(); }

    jigsawtest::ScopedPhotoLibrary m_library;
    Recorder m_recorder;
    QmvMultiImagePicker* m_picker = nullptr;
};

// One photo is below the minimum, so confirm raises the alert and the delegate stays silent. Nine
// more photos reach the maximum, an eleventh is refused, and confirm then hands over all ten.
TEST_F(QmvMultiImagePickerCollageTest, ACollageTakesTwoToTenPhotos) {
    m_picker->show();
    testsupport::settle();
    pick(photo(0));
    testsupport::tap(m_picker->confirmView()->confirmButton());
    testsupport::settle();
    EXPECT_EQ(alertMessage(), QStringLiteral("You must select at least 2 photos"));
    // Button 0 dismisses the alert; it must be gone before the next pick so that alertMessage
    // reports only new refusals.
    ASSERT_TRUE(testsupport::answerAlert(0));
    testsupport::settle();
    EXPECT_EQ(m_recorder.calls, 0);

    for (int i = 1; i < 10; ++i) {
        pick(photo(i));
        ASSERT_EQ(alertMessage(), QString()) << "photo " << i + 1 << " of 10 was refused";
    }
    ASSERT_EQ(m_picker->allImages().size(), 10);
    EXPECT_EQ(countText(), QStringLiteral("  10 photos"));
    // photo(10) is the eleventh photo, one past the maximum.
    pick(photo(10));
    EXPECT_EQ(alertMessage(), QStringLiteral("You can not select more than 10 photos"));
    ASSERT_TRUE(testsupport::answerAlert(0));
    testsupport::settle();
    // The refused photo leaves no trace in either the list or the strip's cells.
    EXPECT_EQ(m_picker->allImages().size(), 10);
    EXPECT_EQ(m_picker->confirmView()->cells().size(), 10);

    testsupport::tap(m_picker->confirmView()->confirmButton());
    testsupport::settle();
    EXPECT_EQ(m_recorder.calls, 1);
    EXPECT_EQ(m_recorder.received.size(), 10);
}

TEST_F(QmvMultiImagePickerCollageTest, PrefillingTenPhotosIsTakenAndElevenIgnored) {
    const QList<QImage> eleven(11, jigsawtest::filled(QSize(4, 4), Qt::blue));
    // A list above the maximum is ignored as a whole rather than cut down to ten.
    m_picker->setDefaultImages(eleven);
    EXPECT_TRUE(m_picker->allImages().isEmpty());
    m_picker->setDefaultImages(eleven.mid(0, 10));
    EXPECT_EQ(m_picker->allImages().size(), 10);
    EXPECT_EQ(m_picker->confirmView()->cells().size(), 10);
}

// A second pre-fill replaces the first: the strip shows exactly the new list, and closing a
// thumbnail removes the photo it shows.
TEST_F(QmvMultiImagePickerCollageTest, ASecondPrefillReplacesTheThumbnailsToo) {
    const QList<QImage> first{jigsawtest::filled(QSize(4, 4), Qt::red),
                              jigsawtest::filled(QSize(4, 4), Qt::green)};
    const QList<QImage> second{jigsawtest::filled(QSize(4, 4), Qt::blue),
                               jigsawtest::filled(QSize(4, 4), Qt::yellow),
                               jigsawtest::filled(QSize(4, 4), Qt::magenta)};
    m_picker->setDefaultImages(first);
    m_picker->setDefaultImages(second);
    m_picker->show();
    testsupport::settle();
    // The list equals the second pre-fill exactly, with nothing of the first appended.
    ASSERT_EQ(m_picker->allImages(), second);
    const auto& cells = m_picker->confirmView()->cells();
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(countText(), QStringLiteral("  3 photos"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cells.at(i)->image(), second.at(i)) << i;
        // Thumbnails sit side by side 64 points apart, so the cell at index 2 starts at x = 128
        // and the scroll content is 3 * 64 = 192 wide.
        EXPECT_EQ(cells.at(i)->frame().x(), 64 * i) << i;
    }
    EXPECT_EQ(m_picker->confirmView()->previewScrollView()->contentSize().width(), 3 * 64);

    // The newest thumbnail shows the newest photo: closing it removes that photo.
    testsupport::tap(cells.last()->closeButton());
    testsupport::settle();
    // The two photos that remain are the first two of the second list, in their order.
    EXPECT_EQ(m_picker->allImages(), second.mid(0, 2));
    EXPECT_EQ(m_picker->confirmView()->cells().size(), 2);
    EXPECT_EQ(countText(), QStringLiteral("  2 photos"));
}

// A picked file that grew beyond the library's limits before it was read is not taken.
TEST_F(QmvMultiImagePickerCollageTest, APickedFileIsCheckedAgainWhenItIsRead) {
    m_picker->show();
    testsupport::settle();
    const QString kept = photo(0);
    const QString grown = photo(1);
    // As the picker answered it: checked and sized then.
    const platform::ImagePickerMediaInfo answer(grown, QSize(40, 30), {});
    QFile file(grown);
    // The file is padded to one byte past the library's file limit, which leaves it too big while
    // its recorded size still looks fine.
    ASSERT_TRUE(file.resize(platform::PhotoLibrary::kMaxFileBytes + 1));
    // Handing the answer straight to the delegate method skips pickPictureAtPath, so the check
    // being tested is the one made when the file is read.
    m_picker->imagePickerControllerDidFinishPickingMediaWithInfo(m_picker->pickerController(),
                                                                 answer);
    ASSERT_TRUE(jigsawtest::waitFor([this] { return !m_picker->isProcessing(); }));
    testsupport::settle();
    EXPECT_TRUE(m_picker->allImages().isEmpty());
    EXPECT_TRUE(m_picker->confirmView()->cells().isEmpty());

    // Within the limits, the same answer is taken.
    ASSERT_TRUE(file.resize(0));
    file.close();
    ASSERT_TRUE(jigsawtest::writePicture(grown, QSize(40, 30), Qt::red));
    m_picker->imagePickerControllerDidFinishPickingMediaWithInfo(m_picker->pickerController(),
                                                                 answer);
    ASSERT_TRUE(jigsawtest::waitFor([this] { return !m_picker->isProcessing(); }));
    testsupport::settle();
    EXPECT_EQ(m_picker->allImages().size(), 1);
    // A normal pick after the refused one still works, and it adds to the photo already taken.
    pick(kept);
    EXPECT_EQ(m_picker->allImages().size(), 2);
}

}  // namespace
