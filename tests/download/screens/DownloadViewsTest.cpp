// The download dialog's small views: the progress bar, the item view and the loading window.
#include <gtest/gtest.h>

#include "download/screens/DLCustomProgressView.h"
#include "download/screens/DLPubLoadingView.h"
#include "download/screens/DownloadImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using DownloadViewsTest = testsupport::UiTest;

// Records each row and index pair that an item view reports, in order, so the test can see which
// views called back.
struct Taps : DownloadImageViewDelegate {
    QList<QPair<int, int>> taps;
    void didClickDownloadButtonWithRowAtIndex(int row, int index) override {
        taps.append({row, index});
    }
};

TEST_F(DownloadViewsTest, ProgressBarFillsItsEightyPointTrack) {
    // An 86-point-wide bar whose fill starts at x=3 and spans at most 80 points, so progress 0.05
    // gives 4 points and 0.5 gives 40.
    DLCustomProgressView bar(QRectF(0, 0, 86, 11));
    const struct {
        float progress;
        qreal width;
    } cases[] = {{0, 0}, {0.05F, 4}, {0.5F, 40}, {1, 80}, {1.7F, 80}, {-1, 0}};
    for (const auto& c : cases) {
        bar.setProgress(c.progress);
        EXPECT_NEAR(bar.foregroundImageView()->frame().width(), c.width, 1e-4) << c.progress;
        EXPECT_DOUBLE_EQ(bar.foregroundImageView()->frame().x(), 3);
    }
    // The background keeps the bar's full frame whatever the progress.
    EXPECT_EQ(bar.backgroundImageView()->frame(), QRectF(0, 0, 86, 11));
    EXPECT_FALSE(bar.foregroundImage().isNull());
}

TEST_F(DownloadViewsTest, StatusTextPassesTapsToTheButtonAndHiddenViewsTakeNone) {
    auto* host = new platform::View(QRectF(0, 0, 320, 460));
    window()->windowView()->addSubview(host);
    auto* shown = new DownloadImageView(QRectF(3, 25, 103, 131));
    auto* hidden = new DownloadImageView(QRectF(110, 25, 103, 131));
    host->addSubview(shown);
    host->addSubview(hidden);
    Taps taps;
    shown->setDelegate(&taps);
    shown->setRow(4);
    shown->setIndex(2);
    hidden->setDelegate(&taps);
    hidden->setHidden(true);
    // A tap on the status label, not the button, must still reach the delegate with the row and
    // index set above.
    testsupport::tap(shown->statusLabel());
    // A hidden view's button takes no tap, so nothing is recorded for it.
    testsupport::tap(hidden->downloadButton());
    EXPECT_EQ(taps.taps, (QList<QPair<int, int>>{{4, 2}}));
    // A disabled button takes no tap either, so the count stays at one.
    shown->downloadButton()->setEnabled(false);
    testsupport::tap(shown->downloadButton());
    EXPECT_EQ(taps.taps.size(), 1);
}

TEST_F(DownloadViewsTest, LoadingWindowWrapsLongTextAndShowsEmptyText) {
    window();
    DLPubLoadingView loading;
    // Eighty 'w' characters with one space at position 8 give one break point. The label must wrap
    // there, at most 220 points wide and more than 30 tall.
    loading.showMessageWithIndicator(QString(80, QLatin1Char('w')).replace(8, 1, QLatin1Char(' ')));
    EXPECT_FALSE(loading.isHidden());
    const QRectF label = loading.loadingLabel()->frame();
    EXPECT_LE(label.width(), 220);
    EXPECT_GT(label.height(), 30);
    // The rounded backing reaches 50 points left of the label and 10 above and below it.
    EXPECT_EQ(loading.roundRectView()->frame(),
              QRectF(label.x() - 50, label.y() - 10, label.width() + 50, label.height() + 20));
    // Empty text still shows the window, with a backing of non-zero width and a running indicator.
    loading.showMessageWithIndicator(QString());
    EXPECT_FALSE(loading.isHidden());
    EXPECT_GT(loading.roundRectView()->frame().width(), 0);
    EXPECT_TRUE(loading.actView()->isAnimating());
    loading.dismissLoadingViewWithMessage();
    EXPECT_TRUE(loading.isHidden());
}

}  // namespace
