/*
 * Checks how a picture's local file path follows from its message's sender device ID, its message
 * ID and its own ID. Sender IDs that cannot serve as a folder name fall back to "temp_user".
 * Preview and icon paths are derived from the picture URL, with different naming for received and
 * own pictures. The messageFrom helper attaches the sender directly, so no database row is needed.
 */
#include "d2d/store/D2DPicInfoDO.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include "d2d/store/D2DFileService.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "platform/services/DeviceFacts.h"
#include "support/PlatformTest.h"

namespace {

using D2DPicInfoDOTest = testsupport::PlatformTest;

// Builds a message whose sender is set in memory rather than found in the user store.
std::shared_ptr<D2DMessageInfoDO> messageFrom(const QString& deviceID, qint32 messageID) {
    auto message = D2DMessageInfoDO::init();
    auto sender = std::make_shared<D2DUserInfoDO>();
    sender->setDeviceID(deviceID);
    message->setMessageSender(sender);
    message->setMessageID(messageID);
    return message;
}

TEST_F(D2DPicInfoDOTest, ReceivedPictureIsKeptUnderItsSenderAndMessage) {
    auto message = messageFrom(QStringLiteral("abc"), 12);
    auto picture = D2DPicInfoDO::init();
    picture->setPicID(7);
    message->addPic(picture);
    const QString path = picture->localPicPath();
    // Worked example: sender "abc", message 12 and picture 7 give "/abc/M00000012/P00000007.jpg",
    // with each ID zero-padded to eight digits. Asking for the path also creates the message
    // folder.
    EXPECT_EQ(path, D2DFileService::rootPath() + QStringLiteral("/abc/M00000012/P00000007.jpg"));
    EXPECT_TRUE(QDir(D2DFileService::rootPath() + QStringLiteral("/abc/M00000012")).exists());

    // With picture ID 0 the "P" name is not used, and the file name becomes digits, a dot, six
    // digits and ".jpg".
    picture->setPicID(0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/M00000012/\\d+\\.\\d{6}\\.jpg$"))
                    .match(picture->localPicPath())
                    .hasMatch());
}

TEST_F(D2DPicInfoDOTest, UnusableSenderIdentifiersBecomeTempUser) {
    // Empty and dot names, either path separator, "tmp", "WEBROOT" and this device's own
    // identifier are all refused as a sender folder name, so each falls back to "temp_user".
    for (const QString& id :
         {QString(), QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/b"),
          QStringLiteral("a\\b"), QStringLiteral("tmp"), QStringLiteral("WEBROOT"),
          platform::DeviceFacts::uniqueIdentifier()}) {
        auto message = messageFrom(id, 3);
        auto picture = D2DPicInfoDO::init();
        picture->setPicID(1);
        message->addPic(picture);
        EXPECT_EQ(picture->localPicPath(),
                  D2DFileService::rootPath() + QStringLiteral("/temp_user/M00000003/P00000001.jpg"))
            << id.toStdString();
    }
    // A picture added to no message goes to "temp_user/temp_message".
    auto orphan = D2DPicInfoDO::init();
    orphan->setPicID(1);
    EXPECT_EQ(orphan->localPicPath(),
              D2DFileService::rootPath() + QStringLiteral("/temp_user/temp_message/P00000001.jpg"));
}

TEST_F(D2DPicInfoDOTest, PreviewAndIconPaths) {
    auto received = messageFrom(QStringLiteral("abc"), 1);
    auto picture = D2DPicInfoDO::init();
    picture->setPicUrl(QUrl::fromLocalFile(QStringLiteral("/d/P00000007.jpg")).toString());
    received->addPic(picture);
    // For a received picture, the file URL becomes a local path, and the preview and icon names
    // add "_preview" and "_icon" before ".jpg". hasDownloadComplete is false for this path, which
    // the test never writes.
    EXPECT_EQ(picture->getBigImagePath(), QStringLiteral("/d/P00000007.jpg"));
    EXPECT_EQ(picture->getPreviewImagePath(), QStringLiteral("/d/P00000007_preview.jpg"));
    EXPECT_EQ(picture->getIconImagePath(), QStringLiteral("/d/P00000007_icon.jpg"));
    EXPECT_FALSE(picture->hasDownloadComplete());

    // For a picture sent from this device, the preview and icon are the files "preview.jpg" and
    // "icon.jpg" in the same folder as "modify.jpg".
    auto sent = messageFrom(platform::DeviceFacts::uniqueIdentifier(), 2);
    auto own = D2DPicInfoDO::init();
    own->setPicUrl(QUrl::fromLocalFile(QStringLiteral("/lib/P00000003/modify.jpg")).toString());
    sent->addPic(own);
    EXPECT_EQ(own->getPreviewImagePath(), QStringLiteral("/lib/P00000003/preview.jpg"));
    EXPECT_EQ(own->getIconImagePath(), QStringLiteral("/lib/P00000003/icon.jpg"));
}

}  // namespace
