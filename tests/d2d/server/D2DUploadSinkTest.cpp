// Where an upload's body goes: the part's bytes land in a file of the upload's own, a peer's
// picture is refused from its first bytes when it is no JPEG, and whatever way the upload ends,
// its slot and room come back and no partial file stays behind unless it was kept or handed on.
#include "d2d/server/D2DUploadSink.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray jpeg() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}

QByteArray multipart(const QByteArray& content) {
    return "--B0undary\r\nContent-Disposition: form-data; name=\"D2DPicInfoDO\"; "
           "filename=\"P1.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
           content + "\r\n--B0undary--\r\n";
}

class D2DUploadSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        budget = std::make_shared<D2DUploadBudget>(m_dir.path(), qint64(1) << 20);
        folder = m_dir.filePath(QStringLiteral("PEER-1"));
    }

    // A peer's picture as the connection starts one: its slot taken, its room reserved.
    std::unique_ptr<D2DUploadSink> peerSink(qint64 length) {
        auto sink = std::make_unique<D2DUploadSink>();
        uploads->fetch_add(1);
        sink->holdPeerSlot(uploads);
        auto room = budget->reserve(length);
        EXPECT_TRUE(room.has_value());
        sink->holdPeerRoom(std::move(*room));
        sink->open(folder);
        return sink;
    }

    QStringList files() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::shared_ptr<D2DUploadBudget> budget;
    std::shared_ptr<std::atomic<int>> uploads = std::make_shared<std::atomic<int>>(0);
    QString folder;

private:
    QTemporaryDir m_dir;
};

TEST_F(D2DUploadSinkTest, APeersPictureIsKeptWholeUnderItsNameAndGivesItsSlotBack) {
    const QByteArray picture = jpeg();
    const QByteArray body = multipart(picture);
    auto sink = peerSink(body.size());
    // Split inside the closing delimiter: it is found all the same.
    const qsizetype split = body.size() - 8;
    EXPECT_TRUE(sink->write(body.left(split)));
    EXPECT_TRUE(sink->write(body.mid(split)));
    EXPECT_EQ(sink->finish(), "P1.jpg");
    EXPECT_EQ(sink->refusalOfPeerPicture(), 0);
    const QString target = folder + QStringLiteral("/P00000001.jpg");
    EXPECT_FALSE(sink->keepAs(target));
    sink.reset();
    EXPECT_EQ(*uploads, 0);
    EXPECT_EQ(files(), QStringList{QStringLiteral("P00000001.jpg")});
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), picture);
}

struct EndCase {
    const char* name;
    QByteArray content;
    qsizetype cut;  // bytes of the body written; -1 for all
    bool refusedWhileWriting;
};

class D2DUploadSinkEndTest : public D2DUploadSinkTest,
                             public ::testing::WithParamInterface<EndCase> {};

TEST_P(D2DUploadSinkEndTest, AnUploadNotKeptLeavesNoFileAndGivesSlotAndRoomBack) {
    const QByteArray body = multipart(GetParam().content);
    auto sink = peerSink(body.size());
    const QByteArray written = GetParam().cut < 0 ? body : body.left(GetParam().cut);
    EXPECT_EQ(sink->write(written), !GetParam().refusedWhileWriting);
    if (!GetParam().refusedWhileWriting) {
        const QByteArray name = sink->finish();
        EXPECT_TRUE(name.isEmpty() || sink->refusalOfPeerPicture() != 0);
    }
    sink.reset();
    EXPECT_EQ(*uploads, 0);
    EXPECT_TRUE(files().isEmpty()) << files().join(QLatin1Char(' ')).toStdString();
    // The whole budget is free again.
    EXPECT_TRUE(budget->reserve(qint64(1) << 20).has_value());
}

INSTANTIATE_TEST_SUITE_P(Ends, D2DUploadSinkEndTest,
                         ::testing::Values(EndCase{"NotAPicture", QByteArray(4096, 'x'), -1, true},
                                           EndCase{"CutShort", jpeg(), 300, false},
                                           EndCase{"Empty", QByteArray(), -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(D2DUploadSinkTest, AWebAlbumUploadIsHandedOnAndStays) {
    D2DUploadSink sink;
    sink.open(folder);
    const QByteArray content("any file at all");
    EXPECT_TRUE(sink.write(multipart(content)));
    EXPECT_EQ(sink.finish(), "P1.jpg");
    const QString path = sink.release();
    QFile handed(path);
    ASSERT_TRUE(handed.open(QIODevice::ReadOnly));
    EXPECT_EQ(handed.readAll(), content);
}

}  // namespace
