/*
 * Drives the background picker as the collage screen presents it, against the fake resource
 * server. A Chooser stands in as delegate and keeps every image the picker hands back. Row 0 of
 * the picker's table is the download cell and row n + 1 is background n. Selecting rows directly
 * therefore covers both opening the download screen and choosing a background. A pack saved while
 * the picker is up appears once the download screen reports its dismissal.
 */
#include "jigsaw/screen/PJBgImageListViewController.h"

#include <gtest/gtest.h>

#include "download/face/RpkDownloadUtil.h"
#include "download/screens/RpkResourceBatchController.h"
#include "download/store/DownloadItemDO.h"
#include "jigsaw/screen/PJBackgrounds.h"
#include "jigsaw/screen/ScreenTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/widgets/CrossTableView.h"
#include "support/ResourceServerTest.h"
#include "support/UiHelpers.h"

using platform::NavigationController;
using platform::ViewController;

namespace {

class Chooser : public PJBgImageListViewControllerDelegate {
public:
    void bgImageListViewControllerDidSelectImage(const QImage& image) override {
        chosen.append(image);
    }
    // Images in the order the picker delivered them; empty means no background was chosen.
    QList<QImage> chosen;
};

class PJBgImageListViewControllerTest : public testsupport::ResourceServerTest {
protected:
    // The picker presented over a plain root, as the collage screen presents it.
    PJBgImageListViewController* present(int mode) {
        auto* root = showRoot(new ViewController);
        auto* list = new PJBgImageListViewController;
        list->setType(mode);
        list->setDelegate(&m_chooser);
        root->presentModalViewControllerAnimated(new NavigationController(list), false);
        testsupport::settle();
        return list;
    }
    // Calls the table's selection callback directly rather than tapping, then lets the resulting
    // presentation or dismissal run.
    static void select(PJBgImageListViewController* list, quint32 index) {
        list->crossTableViewDidSelectRowAtIndex(list->tableView(), index);
        testsupport::settle();
    }

    Chooser m_chooser;
};

TEST_F(PJBgImageListViewControllerTest, TheDownloadCellOpensThePacksOfTheMode) {
    const std::pair<int, QString> cases[] = {{1, QStringLiteral("JIGTEMP")},
                                             {2, QStringLiteral("JIGFREE")}};
    for (const auto& [mode, type] : cases) {
        SCOPED_TRACE(mode);
        PJBgImageListViewController* list = present(mode);
        // One cell more than there are backgrounds, for the download cell at row 0.
        EXPECT_EQ(list->crossTableViewNumberOfCells(list->tableView()),
                  quint32(list->allBkImages().size()) + 1);
        select(list, 0);
        auto* dialog = qobject_cast<NavigationController*>(list->presentedViewController());
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(qobject_cast<RpkResourceBatchController*>(dialog->topViewController()), nullptr);
        // A structured binding cannot be captured by name before C++20, so type is copied into an
        // init-capture. The wait passes once any request the server saw mentions the mode's pack
        // type.
        ASSERT_TRUE(waitFor([this, type = type] {
            return server().requests().join(QLatin1Char(' ')).contains(type);
        }));
        EXPECT_TRUE(m_chooser.chosen.isEmpty());
    }
}

TEST_F(PJBgImageListViewControllerTest, ACellGivesItsBackgroundAndClosesThePicker) {
    PJBgImageListViewController* list = present(pjbackgrounds::kModelMode);
    const QList<PJBkImageDO> all = pjbackgrounds::getAllBkImagesOfType(pjbackgrounds::kModelMode);
    ASSERT_FALSE(all.isEmpty());  // the package's own
    // Row 1 is the first background, because row 0 is the download cell.
    select(list, 1);
    ASSERT_EQ(m_chooser.chosen.size(), 1);
    EXPECT_EQ(m_chooser.chosen.first(), pjbackgrounds::loadBkImage(all.first().previewPath));
    EXPECT_TRUE(jigsawtest::waitFor(
        [this] { return window()->rootViewController()->presentedViewController() == nullptr; }));
}

TEST_F(PJBgImageListViewControllerTest, APackDownloadedMeanwhileIsTheLastCellOnReturn) {
    PJBgImageListViewController* list = present(pjbackgrounds::kFreeMode);
    const quint32 before = list->crossTableViewNumberOfCells(list->tableView());
    DownloadItemDO item;
    item.setResId(QStringLiteral("new"));
    item.setRestype(QStringLiteral("JIGFREE"));
    item.setFiletype(QStringLiteral("ZIP"));
    item.setDlUrl(QStringLiteral("http://127.0.0.1/new"));
    item.setPath(QStringLiteral("/downloads/JIGFREE/new"));
    ASSERT_TRUE(RpkDownloadUtil::saveDownloadedItem(item));
    const QString folder =
        RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/JIGFREE/new"));
    ASSERT_TRUE(jigsawtest::writePicture(folder + QStringLiteral("/icon.jpg")));
    ASSERT_TRUE(jigsawtest::writePicture(folder + QStringLiteral("/background.jpg")));

    // The dismissal callback alone makes the picker reread the listing. The new pack follows the
    // existing ones, so it becomes the last cell.
    list->resourceBatchControllerDidDismiss();
    EXPECT_EQ(list->crossTableViewNumberOfCells(list->tableView()), before + 1);
    EXPECT_EQ(list->allBkImages().last().previewPath, folder + QStringLiteral("/background.jpg"));
}

}  // namespace
