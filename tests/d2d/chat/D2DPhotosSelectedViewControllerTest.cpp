/*
 * Tests the chat's photo-selection grid. It starts with a lone add cell and takes at most five
 * photos through photoSelected, with the count shown in its title. A photo leaves through the
 * delete button on its cell, and the add cell opens an album picker that closes on cancel or on a
 * pick. Send hands the list to the delegate and pops the grid. Each test pushes a fresh grid over
 * a plain root, with six sample photos in a reset album store and a Receiver as delegate.
 */
#include "d2d/chat/D2DPhotosSelectedViewController.h"

#include <gtest/gtest.h>

#include "album/edit/AlbumSelectController.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/widgets/CrossTableViewCell.h"
#include "support/AlbumFixtures.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::localizedString;

namespace {

// Records each list the grid hands over, one entry per call, so a test can count the calls and
// compare the photos in order.
class Receiver : public D2DPhotosSelectedViewControllerDelegate {
public:
    void D2DPhotosSelectedViewControllerDidSelectedImages(
        D2DPhotosSelectedViewController*,
        const QList<std::shared_ptr<AlbumPhotoDO>>& images) override {
        sent.append(images);
    }
    QList<QList<std::shared_ptr<AlbumPhotoDO>>> sent;
};

class D2DPhotosSelectedViewControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window();
        // The album picker, as the application registers it.
        platform::ClassRegistry::registerClass<AlbumSelectController>(
            QStringLiteral("AlbumSelectController"));
        testsupport::resetAlbumStore();
        // Six photos, one more than the grid's limit, so the first test can show the sixth being
        // refused.
        photos = testsupport::fileSamplePhotos(testsupport::createAlbum(QStringLiteral("A")), 6);
        // A plain root sits under the grid so that when Send pops the grid, exactly one controller
        // is left, which the Send test checks.
        stack = showRoot(new platform::NavigationController(new platform::ViewController));
        grid = new D2DPhotosSelectedViewController;
        grid->setDelegate(&receiver);
        stack->pushViewControllerAnimated(grid, false);
        testsupport::settle();
    }

    static QString titleFor(int count) {
        // The localized format is filled with the count first and the fixed limit 5 second, so
        // titleFor(4) expects 4 of 5.
        return localizedString(QStringLiteral("选择照片%d/%d")).arg(count).arg(5);
    }
    // Photos plus the add cell, except that five photos fill all five cells and the add cell is
    // dropped.
    int cells() { return int(grid->crossTableViewNumberOfCells(grid->crossTableView())); }
    // The delete button of the photo cell at that index.
    platform::View* deleteButtonAt(quint32 index) {
        CrossTableViewCell* cell = grid->crossTableView()->cellForRowAtIndex(index);
        // Returns null when the table has no cell at that row, for instance one not scrolled into
        // view.
        return cell ? cell->subviews().last() : nullptr;
    }

    QList<std::shared_ptr<AlbumPhotoDO>> photos;
    platform::NavigationController* stack = nullptr;
    D2DPhotosSelectedViewController* grid = nullptr;
    Receiver receiver;
};

TEST_F(D2DPhotosSelectedViewControllerTest, FivePhotosFillTheGridAndDeletingBringsTheAddCellBack) {
    EXPECT_EQ(grid->title(), titleFor(0));
    EXPECT_EQ(cells(), 1);  // the add cell alone
    for (int i = 0; i < 6; ++i) {
        grid->photoSelected(photos.at(i));  // the sixth is beyond the limit
    }
    testsupport::settle();
    EXPECT_EQ(grid->selectedImages().size(), 5);
    EXPECT_EQ(cells(), 5);
    EXPECT_EQ(grid->title(), titleFor(5));

    // Row 2 is scrolled into view first so the table has a cell there; otherwise deleteButtonAt
    // would return null.
    grid->crossTableView()->scrollToRowAtIndexAtScrollPositionAnimated(
        2, platform::TableViewScrollPosition::Middle, false);
    testsupport::settle();
    platform::View* remove = deleteButtonAt(2);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->tag(), 8202);
    grid->deleteImage(remove);
    testsupport::settle();
    EXPECT_EQ(grid->selectedImages(), (QList<std::shared_ptr<AlbumPhotoDO>>{
                                          photos.at(0), photos.at(1), photos.at(3), photos.at(4)}));
    // With four photos the add cell returns, so the count stays at 5 while the selection shrinks.
    EXPECT_EQ(cells(), 5);  // four photos and the add cell
    EXPECT_EQ(grid->title(), titleFor(4));
}

TEST_F(D2DPhotosSelectedViewControllerTest, TheAddCellOpensThePickerWhichCancelOrAPhotoCloses) {
    // Both rounds use the same grid, cancelling first and then picking, so the second round also
    // shows that a closed picker opens again.
    for (const bool pick : {false, true}) {
        SCOPED_TRACE(pick);
        grid->crossTableViewDidSelectRowAtIndex(grid->crossTableView(), 0);
        testsupport::settle();
        ASSERT_NE(grid->picker(), nullptr);
        if (pick) {
            grid->photoSelected(photos.first());
        } else {
            // Cancel is the right bar button of the picker's top controller.
            grid->picker()
                ->topViewController()
                ->navigationItem()
                ->rightBarButtonItem()
                ->sendAction();
        }
        testsupport::settle();
        EXPECT_EQ(grid->picker(), nullptr);
        // Cancel adds nothing; a pick adds that photo.
        EXPECT_EQ(grid->selectedImages().size(), pick ? 1 : 0);
    }
    // A tap on a photo cell opens nothing.
    grid->crossTableViewDidSelectRowAtIndex(grid->crossTableView(), 0);
    testsupport::settle();
    EXPECT_EQ(grid->picker(), nullptr);
}

TEST_F(D2DPhotosSelectedViewControllerTest, SendHandsTheListOverAndLeaves) {
    grid->photoSelected(photos.at(0));
    grid->photoSelected(photos.at(1));
    testsupport::settle();
    EXPECT_EQ(grid->sendButton()->currentTitle(), localizedString(QStringLiteral("Send")));
    testsupport::tap(grid->sendButton());
    testsupport::settle();
    ASSERT_EQ(receiver.sent.size(), 1);
    EXPECT_EQ(receiver.sent.first(),
              (QList<std::shared_ptr<AlbumPhotoDO>>{photos.at(0), photos.at(1)}));
    // Send pops the grid, so only the plain root is left.
    EXPECT_EQ(stack->viewControllers().size(), 1);
}

}  // namespace
