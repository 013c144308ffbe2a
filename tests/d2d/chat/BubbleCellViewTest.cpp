/*
 * Tests BubbleCellView by passing it rows through configureCellViewWithCellInfo, on a view 320
 * points wide inside a shown root screen. Picture rows show a placeholder until an icon load on
 * the view's render pool returns. The tests check that a tap reaches the delegate only after the
 * icon has loaded, and that a late icon for a row the view no longer shows is dropped. Text rows
 * and gender avatars are checked against the frames that the configure call writes back into
 * CellInfo. Helpers build received one-picture messages with a JPEG icon on disk, and wait for
 * loads to finish before checking.
 */
#include "d2d/chat/BubbleCellView.h"

#include <QDir>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/theme/PublicStyleManager.h"
#include "support/AlbumFixtures.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// A solid 60 x 60 fill, so the centre pixel alone tells which image a view shows.
QImage filled(const QColor& colour) {
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Loads a named style image so it can be compared for equality with what an image view holds.
QImage art(const char* name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(QString::fromLatin1(name));
}

// Delegate that records every photo list a tap reports and the fromSelf flag of the last tap.
class Taps : public BubbleCellViewDelegate {
public:
    void bubbleCellViewDidTouchPhotosFromSelf(BubbleCellView*,
                                              const QList<std::shared_ptr<D2DPicInfoDO>>& photos,
                                              bool fromSelf) override {
        touched.append(photos);
        lastFromSelf = fromSelf;
    }
    QList<std::shared_ptr<D2DPicInfoDO>> touched;
    bool lastFromSelf = false;
};

class BubbleCellViewTest : public testsupport::UiTest {
protected:
    // The view is 320 wide, the phone width of the layout cases. The peer's device ID is set
    // before any message names it as sender.
    void SetUp() override {
        UiTest::SetUp();
        auto* screen = showRoot(new platform::ViewController);
        view = new BubbleCellView(QRectF(0, 0, 320, 44), screen->view());
        screen->view()->addSubview(view);
        peer->setDeviceID(QStringLiteral("PEER-1"));
    }

    // A received one-picture row; its icon file holds `icon` when that is not null.
    std::shared_ptr<CellInfo> receivedPicture(qint32 messageID, const QImage& icon) {
        auto message = D2DMessageInfoDO::init();
        message->setMessageID(messageID);
        message->setMessageSender(peer);
        auto picture = D2DPicInfoDO::init();
        // The full-size path sits under home(), so each test's files stay in its own folder.
        const QString big = QDir(home()).filePath(QStringLiteral("P%1.jpg").arg(messageID));
        picture->setPicUrl(QUrl::fromLocalFile(big).toString());
        message->addPic(picture);
        // The fixture keeps the message, so it lives on after this call while the row refers to
        // its pictures.
        messages.append(message);
        if (!icon.isNull()) {
            // The icon is written where the picture reports its icon path, which is only known
            // after its URL is set. A null image leaves no icon file.
            EXPECT_TRUE(testsupport::writeJpegFile(picture->getIconImagePath(), icon));
        }
        auto info = std::make_shared<CellInfo>();
        info->fromSelf = false;
        info->messageID = messageID;
        info->numberOfImagesToReceive = 1;
        info->receivedImageInfoArray = message->pics();
        return info;
    }

    // Lets the view's icon loads end and their results reach the main thread.
    static void finishIcons(BubbleCellView* view) {
        // renderOperations can be null when no load has started. Waiting on the pool, then
        // settling, lets queued results reach the view on the main thread.
        if (view->renderOperations()) {
            view->renderOperations()->waitForDone();
        }
        testsupport::settle();
    }

    static QColor centre(const QImage& image) {
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }

    // Each channel may be off by up to 39, because the icon went through JPEG compression.
    static bool nearly(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    }

    std::shared_ptr<D2DUserInfoDO> peer = std::make_shared<D2DUserInfoDO>();
    QList<std::shared_ptr<D2DMessageInfoDO>> messages;
    BubbleCellView* view = nullptr;
};

TEST_F(BubbleCellViewTest, ALoadedIconReplacesThePlaceholderAndMakesThePictureTappable) {
    Taps taps;
    view->setDelegate(&taps);
    const auto row = receivedPicture(7, filled(Qt::red));
    view->configureCellViewWithCellInfo(row);
    platform::ImageView* picture = view->imageViews().first();
    EXPECT_FALSE(picture->isHidden());
    // Peer grid x 15 and y 8 hold a 59-point picture, as in the layout test.
    EXPECT_EQ(picture->frame(), QRectF(15, 8, 59, 59));
    // The placeholder D2D/dt shows until the icon loads.
    EXPECT_EQ(picture->image(), art("D2D/dt"));
    testsupport::tap(picture);
    EXPECT_TRUE(taps.touched.isEmpty());  // nothing to open before the icon is there

    finishIcons(view);
    EXPECT_TRUE(nearly(centre(picture->image()), Qt::red));
    testsupport::tap(picture);
    ASSERT_EQ(taps.touched.size(), 1);
    EXPECT_EQ(taps.touched.first(), row->receivedImageInfoArray.first());
    EXPECT_FALSE(taps.lastFromSelf);
}

TEST_F(BubbleCellViewTest, ALateIconForARowTheViewNoLongerShowsIsDropped) {
    // The view starts loading row 7's icon, then is reused for row 8 (whose icon is missing)
    // before the load comes back.
    view->configureCellViewWithCellInfo(receivedPicture(7, filled(Qt::red)));
    // Row 8 reuses the view before row 7's red icon has loaded, and has no icon file of its own.
    view->configureCellViewWithCellInfo(receivedPicture(8, QImage()));
    finishIcons(view);
    EXPECT_EQ(view->cellInfo()->messageID, 8);
    EXPECT_EQ(view->imageViews().first()->image(), art("D2D/dt"));
    EXPECT_FALSE(nearly(centre(view->imageViews().first()->image()), Qt::red));
}

TEST_F(BubbleCellViewTest, AvatarFollowsTheSendersGender) {
    // "0" and empty map to the man avatar, "1" to women, and any other value to D2D/wh.
    const struct {
        const char* gender;
        const char* avatar;
    } cases[] = {{"0", "D2D/dh_man"},
                 {"", "D2D/dh_man"},
                 {"1", "D2D/dh_women"},
                 {"2", "D2D/wh"},
                 {"x", "D2D/wh"}};
    // These asserts make sure the three images are loaded and differ, so each equality below tells
    // the avatars apart.
    ASSERT_FALSE(art("D2D/dh_man").isNull());
    ASSERT_NE(art("D2D/dh_man"), art("D2D/dh_women"));
    ASSERT_NE(art("D2D/dh_man"), art("D2D/wh"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gender);
        auto info = std::make_shared<CellInfo>();
        info->text = QStringLiteral("hi");
        info->gender = QString::fromLatin1(c.gender);
        view->configureCellViewWithCellInfo(info);
        EXPECT_EQ(view->avatarImageView()->image(), art(c.avatar));
        EXPECT_EQ(view->avatarImageView()->frame(), info->avatarFrame);
    }
}

TEST_F(BubbleCellViewTest, ATextRowShowsItsLabelAndHidesThePicture) {
    auto info = std::make_shared<CellInfo>();
    info->fromSelf = false;
    info->text = QStringLiteral("a short note");
    view->configureCellViewWithCellInfo(info);
    // configureCellViewWithCellInfo fills in the CellInfo it is given, including its frames.
    EXPECT_TRUE(info->configured);
    EXPECT_TRUE(view->imageViews().first()->isHidden());
    EXPECT_FALSE(view->textLabel()->isHidden());
    EXPECT_EQ(view->textLabel()->text(), info->text);
    EXPECT_EQ(view->textLabel()->frame(), info->labelFrame);
    EXPECT_EQ(view->frame(), info->frame);
    EXPECT_TRUE(view->statusLabel()->isHidden());
    // The row height comes from the frame the layout worked out.
    EXPECT_EQ(view->heightOfCellForCellInfo(*info), info->frame.height());
}

}  // namespace
