/*
 * Checks the free-app list screen, shown modally over a plain root controller. It must load its
 * page from the fake maker server, hand store links to the application to open, let other links
 * load inside its own web view, and close when its back button is pressed. SetUp serves two fake
 * pages, presents the list and waits until the page text shows "Harnel", so each test starts from
 * a loaded page. tapLink finds a link's rectangle in the rendered page and taps its centre, so a
 * link missing from the page fails the test before any tap.
 */
#include "shell/notices/FreeAppListViewController.h"

#include <gtest/gtest.h>

#include "platform/services/WebView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "shell/notices/MakerSettings.h"
#include "support/MakerServerTest.h"
#include "support/UiHelpers.h"

using testsupport::settle;

namespace {

class FreeAppListViewControllerTest : public testsupport::MakerServerTest {
protected:
    void SetUp() override {
        // The base fixture's setup runs first; the pages below are then registered on its
        // server().
        MakerServerTest::SetUp();
        // The store link, and a link that only mentions the store: it stays in the page.
        FakeMakerServerPage(
            "/free/",
            "<html><body><h1>More from the maker</h1>"
            "<p><a href=\"https://store.platform.example/app/harnel\">Harnel</a></p>"
            "<p><a href=\"/go?to=https://store.platform.example/app/x\">Tricky</a></p>"
            "</body></html>");
        FakeMakerServerPage("/go", "<html><body><p>Went elsewhere</p></body></html>");
        root = showRoot(new platform::ViewController);
        list = new FreeAppListViewController;
        root->presentModalViewControllerAnimated(list, false);
        settle();
        ASSERT_TRUE(waitFor([this] { return list->webView()->pageText().contains("Harnel"); },
                            testsupport::kWebPageWaitMs));
        // Settling after the wait lets events queued by the page load run before a test begins.
        settle();
    }
    void FakeMakerServerPage(const std::string& path, const std::string& html) {
        testsupport::FakeMakerServer::Answer page;
        page.body = html;
        page.contentType = "text/html";
        server().answer(path, {}, page);
    }
    void tapLink(const QString& href) {
        const QRectF link = list->webView()->rectForLink(href);
        // The link is streamed so that a failure names the link that was not found.
        ASSERT_FALSE(link.isEmpty()) << href.toStdString();
        testsupport::tapAt(list->webView(), link.center());
        settle();
    }

    platform::ViewController* root = nullptr;
    FreeAppListViewController* list = nullptr;
};

TEST_F(FreeAppListViewControllerTest, AsksForTheListOfThisApplication) {
    // The browser's own request for the site's icon is none of the application's.
    auto requests = server().requests();
    std::erase_if(requests, [](const auto& request) { return request.path == "/favicon.ico"; });
    // Once the icon request is removed, exactly one request must remain: the list fetch, with
    // c=list and this application's package identifier as appid.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().params.at("c"), "list");
    EXPECT_EQ(requests.front().params.at("appid"),
              MakerSettings::packageIdentifier().toStdString());
    // Once the page has loaded, the indicator must have stopped and the class-wide canConnected()
    // must report true.
    EXPECT_FALSE(list->indicatorView()->isAnimating());
    EXPECT_TRUE(FreeAppListViewController::canConnected());
}

TEST_F(FreeAppListViewControllerTest, StoreLinksGoToTheStoreOthersStayInThePage) {
    tapLink(QStringLiteral("https://store.platform.example/app/harnel"));
    // The tap reaches the page's link in the engine, which asks before it goes there.
    ASSERT_TRUE(waitFor([this] { return !openedSince().isEmpty(); }));
    // Exactly the store URL was opened by the application, and the page text still shows the list,
    // so the web view itself did not navigate.
    EXPECT_EQ(openedSince(),
              QList<QUrl>{QUrl(QStringLiteral("https://store.platform.example/app/harnel"))});
    EXPECT_TRUE(list->webView()->pageText().contains("Harnel")) << "the list stays as it was";

    // This relative link carries a store address only in its query. It loads the /go page inside
    // the web view, so openedSince() keeps the single entry from the first tap.
    tapLink(QStringLiteral("/go?to=https://store.platform.example/app/x"));
    ASSERT_TRUE(waitFor([this] { return list->webView()->pageText().contains("Went elsewhere"); },
                        testsupport::kWebPageWaitMs));
    EXPECT_EQ(openedSince().size(), 1) << "a link that only mentions the store is no store link";
}

TEST_F(FreeAppListViewControllerTest, BackClosesTheList) {
    list->backButtonClick();
    settle();
    // The back button must dismiss the modal list, leaving root with nothing presented.
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
