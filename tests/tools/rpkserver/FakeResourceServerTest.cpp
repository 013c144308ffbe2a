/*
 * Tests that FakeResourceServer answers a pack's list request without drawing any pictures. The
 * pack's drawPictures callback runs once, when a file or icon is first asked for, and later
 * requests reuse what it drew.
 */
#include "FakeResourceServer.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Each request gets a fresh client on the server's loopback port. Anything but a 200 turns into
// "(failed)", so a refused request shows as a plain mismatch.
std::string get(const FakeResourceServer& server, const QString& path) {
    httplib::Client client("127.0.0.1", QUrl(server.baseUrl()).port());
    const httplib::Result result = client.Get(path.toStdString());
    return result && result->status == 200 ? result->body : std::string("(failed)");
}

TEST(FakeResourceServerTest, APacksPicturesAreDrawnWhenFirstAskedFor) {
    // The count is shared with the copy of the callback held by the server and is atomic, so the
    // test can read what the serving side increments.
    auto draws = std::make_shared<std::atomic<int>>(0);
    FakeResourceServer::Pack pack;
    pack.batchId = QStringLiteral("wig-1");
    pack.restype = QStringLiteral("WIG");
    FakeResourceServer::Resource resource;
    resource.resId = QStringLiteral("wig-1-1");
    resource.restype = QStringLiteral("WIG");
    resource.filetype = QStringLiteral("PNG");
    pack.resources = {resource};
    pack.drawPictures = [draws](FakeResourceServer::Pack& drawn) {
        ++*draws;
        drawn.icon = "pack icon";
        drawn.resources[0].icon = "resource icon";
        drawn.resources[0].body = "resource body";
    };
    FakeResourceServer server;
    server.addPack(pack);
    ASSERT_TRUE(server.start());

    const QJsonObject list =
        QJsonDocument::fromJson(QByteArray::fromStdString(get(
                                    server, QStringLiteral("/ResManage/bat.shtml?restype=WIG"))))
            .object();
    const QJsonArray batch = list.value(QStringLiteral("batch")).toArray();
    ASSERT_EQ(batch.size(), 1);
    EXPECT_EQ(batch[0].toObject().value(QStringLiteral("iconUrl")).toString(),
              server.iconUrl(QStringLiteral("wig-1")));
    EXPECT_EQ(*draws, 0) << "the list needs no pictures";

    // Three different fetches, the resource file and both icons, must all come from a single call
    // to drawPictures.
    EXPECT_EQ(get(server, QUrl(server.fileUrl(resource)).path()), "resource body");
    EXPECT_EQ(get(server, QStringLiteral("/icons/wig-1.png")), "pack icon");
    EXPECT_EQ(get(server, QStringLiteral("/icons/wig-1-1.png")), "resource icon");
    EXPECT_EQ(*draws, 1);
}

}  // namespace
