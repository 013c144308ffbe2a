#include "d2d/server/D2DRouting.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

TEST(D2DRoutingTest, QueryParameters) {
    struct Case {
        const char* target;
        QVariantMap expected;
    };
    const QString p = QStringLiteral("p");
    for (const Case& c : {
             Case{"/", {}},
             Case{"/?D2D=1&action=requestUserInfo", {{"D2D", "1"}, {"action", "requestUserInfo"}}},
             Case{"/?p=aGVsbG8==&MessageID=3", {{"p", "aGVsbG8=="}, {"MessageID", "3"}}},
             Case{"/?q=a=b", {{"q", "a"}}},
             Case{"/?flag&x=%E2%82%AC+1", {{"flag", ""}, {"x", QStringLiteral("\u20ac+1")}}},
             Case{"/a?x=1?y=2", {{"y", "2"}}},
             Case{"/?k=1&k=2", {{"k", "2"}}},
         }) {
        EXPECT_EQ(D2DRouting::getRequestParamaters(c.target), c.expected) << c.target;
    }
}

TEST(D2DRoutingTest, UploadAddressesNameAnIntegerAlbum) {
    EXPECT_TRUE(D2DRouting::isAlbumUploadPath("/album/photo/upload/12"));
    EXPECT_FALSE(D2DRouting::isAlbumUploadPath("/album/photo/upload/"));
    EXPECT_FALSE(D2DRouting::isAlbumUploadPath("/album/photo/upload/12a"));
    EXPECT_FALSE(D2DRouting::isAlbumUploadPath("/album/photo/upload/1/2"));
    EXPECT_FALSE(D2DRouting::isAlbumUploadPath("/x/album/photo/upload/3"));
    EXPECT_EQ(D2DRouting::lastPathComponentInteger("/a/b/42?x=1"), 42);
    EXPECT_EQ(D2DRouting::lastPathComponentInteger("/a/b/-1"), std::nullopt);
}

}  // namespace
