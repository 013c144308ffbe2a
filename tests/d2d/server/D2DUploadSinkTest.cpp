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
    EXPECT_EQ(sink->write(body.left(split)), 0);
    EXPECT_EQ(sink->write(body.mid(split)), 0);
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
    qsizetype cut;            // bytes of the body written; -1 for all
    int refusedWhileWriting;  // the status; 0 when writing went on to the end
};

class D2DUploadSinkEndTest : public D2DUploadSinkTest,
                             public ::testing::WithParamInterface<EndCase> {};

TEST_P(D2DUploadSinkEndTest, AnUploadNotKeptLeavesNoFileAndGivesSlotAndRoomBack) {
    const QByteArray body = multipart(GetParam().content);
    auto sink = peerSink(body.size());
    const QByteArray written = GetParam().cut < 0 ? body : body.left(GetParam().cut);
    EXPECT_EQ(sink->write(written), GetParam().refusedWhileWriting);
    if (GetParam().refusedWhileWriting == 0) {
        const QByteArray name = sink->finish();
        EXPECT_TRUE(name.isEmpty() || sink->refusalOfPeerPicture() != 0);
    }
    sink.reset();
    EXPECT_EQ(*uploads, 0);
    EXPECT_TRUE(files().isEmpty()) << files().join(QLatin1Char(' ')).toStdString();
    // The whole budget is free again.
    EXPECT_EQ(budget->used(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, D2DUploadSinkEndTest,
                         ::testing::Values(EndCase{"NotAPicture", QByteArray(4096, 'x'), -1, 415},
                                           EndCase{"CutShort", jpeg(), 300, 0},
                                           EndCase{"Empty", QByteArray(), -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two pictures whose announced bodies each fit the budget, but not both: the one whose bytes find
// no room is refused as they arrive, and neither leaves a file or holds room once gone.
TEST_F(D2DUploadSinkTest, AnUploadWhoseBytesFindNoRoomIsRefused) {
    const QByteArray body = multipart(jpeg() + QByteArray(600 * 1024, 'p'));
    auto first = peerSink(body.size());
    auto second = peerSink(body.size());
    EXPECT_EQ(first->write(body), 0);
    EXPECT_EQ(second->write(body), 507);
    EXPECT_EQ(budget->used(), body.size());
    first.reset();
    second.reset();
    EXPECT_EQ(budget->used(), 0);
    EXPECT_TRUE(files().isEmpty()) << files().join(QLatin1Char(' ')).toStdString();
}

TEST_F(D2DUploadSinkTest, AWebAlbumUploadIsHandedOnAndStays) {
    D2DUploadSink sink;
    sink.open(folder);
    const QByteArray content("any file at all");
    EXPECT_EQ(sink.write(multipart(content)), 0);
    EXPECT_EQ(sink.finish(), "P1.jpg");
    const QString path = sink.release();
    QFile handed(path);
    ASSERT_TRUE(handed.open(QIODevice::ReadOnly));
    EXPECT_EQ(handed.readAll(), content);
}

}  // namespace
