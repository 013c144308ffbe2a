/*
 * Checks D2DRouting's static helpers: splitting a request target's query into parameters,
 * recognising album upload paths and their trailing integer, and the HTML directory page of
 * createBrowseableIndex. The page test makes files and one folder with awkward names in a
 * temporary directory. It pulls every anchor out of the generated page and checks that each link
 * decodes once back to the name. It also checks that the shown text is the name escaped for HTML.
 */
#include "d2d/server/D2DRouting.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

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
             // The cases pin these rules down. A value ending in "==" keeps them, but "q=a=b"
             // yields only "a". A key without '=' maps to an empty string, and '+' stays a plus,
             // not a space. With two '?' only the part after the last counts, and a repeated key
             // keeps its last value.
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
    // Only "/album/photo/upload/" followed directly by digits, as the whole path, counts.
    EXPECT_TRUE(D2DRouting::isAlbumUploadPath("/album/photo/upload/12"));
    EXPECT_FALSE(D2DRouting::isAlbumUploadPath("/album/photo/upload/"));
    EXPECT_FALSE(D2DRouting::isAlbumUploadPath("/album/photo/upload/12a"));
    EXPECT_FALSE(D2DRouting::isAlbumUploadPath("/album/photo/upload/1/2"));
    EXPECT_FALSE(D2DRouting::isAlbumUploadPath("/x/album/photo/upload/3"));
    // The query is not part of the last component; a negative number gives nullopt.
    EXPECT_EQ(D2DRouting::lastPathComponentInteger("/a/b/42?x=1"), 42);
    EXPECT_EQ(D2DRouting::lastPathComponentInteger("/a/b/-1"), std::nullopt);
}

// The directory page links every entry by its name, percent-encoded once, and shows the name
// escaped for HTML; text that looks like an encoding or a placeholder stays as it is.
TEST(D2DRoutingTest, DirectoryPageLinksAndShowsAwkwardNamesAsThemselves) {
    struct Case {
        QString name;
        QString shown;
    };
    // shown is the anchor text expected on the page; a trailing '/' marks the case as a folder.
    const Case cases[] = {
        {QStringLiteral("a=b.png"), QStringLiteral("a=b.png")},
        {QStringLiteral("100%3.txt"), QStringLiteral("100%3.txt")},
        {QStringLiteral("%41%2e.txt"), QStringLiteral("%41%2e.txt")},
        {QStringLiteral("%1 and %2.txt"), QStringLiteral("%1 and %2.txt")},
        {QStringLiteral("salt & pepper.jpg"), QStringLiteral("salt &amp; pepper.jpg")},
        {QStringLiteral("<b>bold.txt"), QStringLiteral("&lt;b&gt;bold.txt")},
        {QStringLiteral("say \"cheese\".jpg"), QStringLiteral("say &quot;cheese&quot;.jpg")},
        {QStringLiteral("it's.jpg"), QStringLiteral("it's.jpg")},
        {QStringLiteral("two  spaces ?#.jpg"), QStringLiteral("two  spaces ?#.jpg")},
        {QStringLiteral("caf\u00e9 \u65e5\u672c.jpg"),
         QStringLiteral("caf\u00e9 \u65e5\u672c.jpg")},
        {QStringLiteral("folder = 50%"), QStringLiteral("folder = 50%/")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The canonical form resolves any links in the temporary path, so the page is built for the
    // same path that is passed as root.
    const QString root = QDir(dir.path()).canonicalPath();
    for (const Case& c : cases) {
        if (c.shown.endsWith(QLatin1Char('/'))) {
            ASSERT_TRUE(QDir(root).mkdir(c.name));
        } else {
            QFile file(root + QLatin1Char('/') + c.name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name.toStdString();
        }
    }
    const QString page = QString::fromUtf8(D2DRouting::createBrowseableIndex(root, root));
    // Keyed by shown text, so a repeated text would overwrite; every case's shown text differs.
    QMap<QString, QString> links;  // shown text -> link
    // The text group allows no '<', so a name like "<b>bold.txt" matches only if it was escaped.
    const QRegularExpression anchor(QStringLiteral("<a href=\"([^\"]*)\">([^<]*)</a>"));
    for (auto match = anchor.globalMatch(page); match.hasNext();) {
        const auto found = match.next();
        links.insert(found.captured(2), found.captured(1));
    }
    for (const Case& c : cases) {
        ASSERT_TRUE(links.contains(c.shown)) << c.shown.toStdString() << "\n" << page.toStdString();
        const QString link = links.value(c.shown);
        // A folder's link ends in '/' after its name.
        const QString expected =
            c.shown.endsWith(QLatin1Char('/')) ? c.name + QLatin1Char('/') : c.name;
        // Decoding once must give the name back. "%41%2e.txt" left unencoded would decode to
        // "A..txt", so its '%' signs must themselves be encoded.
        EXPECT_EQ(QUrl::fromPercentEncoding(link.toLatin1()), expected) << link.toStdString();
        // A raw space or '"' would break the href attribute, and a raw '#' or '?' would start a
        // fragment or query, so all four must arrive encoded.
        EXPECT_FALSE(link.contains(QLatin1Char(' ')) || link.contains(QLatin1Char('"')) ||
                     link.contains(QLatin1Char('#')) || link.contains(QLatin1Char('?')))
            << link.toStdString();
    }
}

}  // namespace
