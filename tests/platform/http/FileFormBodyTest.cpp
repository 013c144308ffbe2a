#include "platform/http/FileFormBody.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::FileFormBody;

class FileFormBodyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // A body around a file holding `content`.
    std::unique_ptr<FileFormBody> bodyAround(const QByteArray& content) {
        const QString path = folder.filePath(QStringLiteral("picture.jpg"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(out.write(content), content.size());
        out.close();
        auto file = std::make_unique<QFile>(path);
        EXPECT_TRUE(file->open(QIODevice::ReadOnly));
        return std::make_unique<FileFormBody>(kHead, std::move(file), kTail);
    }
    // Everything the body gives, read `piece` bytes at a time.
    static QByteArray readInPieces(QIODevice& body, qint64 piece) {
        QByteArray all;
        QByteArray buffer(piece, '\0');
        for (;;) {
            const qint64 n = body.read(buffer.data(), piece);
            if (n <= 0) {
                EXPECT_EQ(n, 0) << "the end, not a failure";
                return all;
            }
            all.append(buffer.constData(), n);
        }
    }

    const QByteArray kHead = "--b\r\nContent-Type: image/jpeg\r\n\r\n";
    const QByteArray kTail = "\r\n--b--\r\n";
    QTemporaryDir folder;
};

// Whatever pieces it is read in, and read again from its start, the body is the head, the file and
// the tail, and its size says so.
TEST_F(FileFormBodyTest, ItGivesTheHeadTheFileAndTheTailInAnyPiecesAndAgainFromItsStart) {
    QByteArray content(100 * 1000 + 3, '\0');
    for (qsizetype i = 0; i < content.size(); ++i) {
        content[i] = char(i * 7 % 256);
    }
    const QByteArray whole = kHead + content + kTail;
    for (const qint64 piece : {qint64(1), qint64(7), qint64(kHead.size()), qint64(4096),
                               qint64(whole.size()), qint64(whole.size() + 100)}) {
        const auto body = bodyAround(content);
        EXPECT_EQ(body->size(), whole.size());
        EXPECT_EQ(readInPieces(*body, piece), whole) << piece;
        ASSERT_TRUE(body->seek(0));
        EXPECT_EQ(readInPieces(*body, piece), whole) << piece << ", again";
        ASSERT_TRUE(body->seek(kHead.size() + 10));
        EXPECT_EQ(readInPieces(*body, piece), whole.mid(kHead.size() + 10)) << piece << ", seek";
    }
    EXPECT_EQ(readInPieces(*bodyAround({}), 5), kHead + kTail);
}

// A file cut after the body was made fails the read where it ends: no body shorter than its size.
TEST_F(FileFormBodyTest, AFileThatEndsShortOfItsSizeFailsTheRead) {
    const auto body = bodyAround(QByteArray(5000, 'j'));
    QFile::resize(folder.filePath(QStringLiteral("picture.jpg")), 100);
    QByteArray buffer(body->size(), '\0');
    EXPECT_EQ(body->read(buffer.data(), kHead.size() + 100), kHead.size() + 100);
    EXPECT_EQ(body->read(buffer.data(), buffer.size()), -1);
}

}  // namespace
