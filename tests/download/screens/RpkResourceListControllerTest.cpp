/*
 * Exercises the resource list screen. Each test serves a single pack through the fake server,
 * opens the batch dialog, selects its only row and waits on the pushed RpkResourceListController.
 * It then downloads, sorts or goes back, and checks the status labels, the index kept by
 * RpkDownloadUtil and the sandbox files. Items sit kItemsPerRow to a table row, so itemView and
 * status turn an item number into a row and a slot, scrolling that row into view first. The
 * parameterised hostile cases spoil one resource of a two-resource pack and expect a failure
 * alert, an empty index and an unchanged sandbox.
 */
#include "download/screens/RpkResourceListController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "ResourceFixtures.h"
#include "download/face/RpkDownloadUtil.h"
#include "download/screens/DLCustomProgressView.h"
#include "download/screens/DownloadImageView.h"
#include "download/screens/DownloadItemCell.h"
#include "download/screens/RpkResourceBatchController.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/EncodedDownloadImage.h"
#include "download/store/RpkIndexArchive.h"
#include "platform/core/Sandbox.h"
#include "platform/services/OutsidePicture.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "support/AlertHelpers.h"
#include "support/PngChunks.h"
#include "support/ResourceServerTest.h"
#include "support/UiHelpers.h"

using FakeResource = FakeResourceServer::Resource;

namespace {

// A PNG resource whose body is a 120 by 120 picture and whose icon is 63 by 63, both drawn from
// the id.
FakeResource picture(const QString& id, const QString& type = QStringLiteral("WIG")) {
    FakeResource resource;
    resource.resId = id;
    resource.restype = type;
    resource.filetype = QStringLiteral("PNG");
    resource.body = rpkfixtures::picturePng(id, Qt::darkGreen, 120, 120);
    resource.icon = rpkfixtures::picturePng(id, Qt::darkGreen, 63, 63);
    return resource;
}

// Keeps picture's icon but swaps in a ZIP body; the type defaults to CARDSCENE.
FakeResource zipPack(const QString& id, const QByteArray& zip,
                     const QString& type = QStringLiteral("CARDSCENE")) {
    FakeResource resource = picture(id, type);
    resource.filetype = QStringLiteral("ZIP");
    resource.body = zip;
    return resource;
}

// A valid archive with one picture at the top and one in a subfolder, so unpacking must create
// nested folders.
QByteArray goodZip() {
    return rpkfixtures::zipArchive(
        {{QStringLiteral("scene.png"), rpkfixtures::picturePng(QStringLiteral("s"), Qt::red)},
         {QStringLiteral("parts/icon.png"),
          rpkfixtures::picturePng(QStringLiteral("i"), Qt::red)}});
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // Gives empty bytes when the file cannot be opened, so a missing file never equals a non-empty
    // body.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RpkResourceListControllerTest : public testsupport::ResourceServerTest {
protected:
    void TearDown() override {
        while (testsupport::visibleAlert()) {
            testsupport::answerAlert(0);
        }
        ResourceServerTest::TearDown();
    }

    // Each test serves one pack with the fixed id pack-1, which the request checks below expect.
    void serve(const QList<FakeResource>& resources, const QString& type = QStringLiteral("WIG")) {
        FakeResourceServer::Pack pack;
        pack.batchId = QStringLiteral("pack-1");
        pack.batchName = QStringLiteral("Pack");
        pack.restype = type;
        pack.resources = resources;
        server().addPack(pack);
    }

    // Opens the dialog and the pack's resource list, and waits for `rows` items.
    RpkResourceListController* openList(int items, const QString& type = QStringLiteral("WIG")) {
        // The row is selected by calling the table delegate method directly rather than by a tap.
        opener = showRoot(new platform::ViewController);
        batch = RpkDownloadUtil::showDownloadBatchViewFromControllerWithType(opener, type);
        // Waits for the single pack that serve adds.
        EXPECT_TRUE(waitFor([&] { return batch->dataArray().size() == 1; }));
        testsupport::settle();
        batch->tableViewDidSelectRowAtIndexPath(batch->tableView(), {0, 0});
        testsupport::settle();
        auto* list = qobject_cast<RpkResourceListController*>(
            batch->navigationController()->topViewController());
        EXPECT_TRUE(list);
        // Guarded because EXPECT_TRUE does not stop the function; a null list is handed back for
        // the caller's ASSERT.
        if (list) {
            EXPECT_TRUE(waitFor([&] { return list->dataArray().size() == items; }));
            testsupport::settle();
        }
        return list;
    }

    static DownloadImageView* itemView(RpkResourceListController* list, int item) {
        // Seven items fill three rows with one item in the last, so kItemsPerRow is 3. Item 7 thus
        // maps to row 2, slot 1.
        const platform::IndexPath path{0, item / DownloadItemCell::kItemsPerRow};
        list->tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(
            path, platform::TableViewScrollPosition::Middle, false);
        testsupport::settle();
        auto* cell =
            qobject_cast<DownloadItemCell*>(list->tableView()->cellForRowAtIndexPath(path));
        // Null when the table gives no cell for the row.
        return cell ? cell->itemView(item % DownloadItemCell::kItemsPerRow) : nullptr;
    }
    static QString status(RpkResourceListController* list, int item) {
        DownloadImageView* view = itemView(list, item);
        // An empty string stands for a missing view.
        return view ? view->statusLabel()->text() : QString();
    }

    platform::ViewController* opener = nullptr;
    RpkResourceBatchController* batch = nullptr;
};

TEST_F(RpkResourceListControllerTest, SevenResourcesFillThreeRowsTheLastWithOne) {
    QList<FakeResource> resources;
    for (int i = 1; i <= 7; ++i) {
        resources.append(picture(QStringLiteral("wig-%1").arg(i)));
    }
    serve(resources);
    RpkResourceListController* list = openList(7);
    ASSERT_TRUE(list);
    // The last row shows item 6 and hides the slots for items 7 and 8.
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_FALSE(itemView(list, 6)->isHidden());
    EXPECT_TRUE(itemView(list, 7)->isHidden());
    EXPECT_TRUE(itemView(list, 8)->isHidden());
    EXPECT_EQ(status(list, 0), QStringLiteral("Download"));
    EXPECT_TRUE(itemView(list, 0)->downloadButton()->isEnabled());
}

TEST_F(RpkResourceListControllerTest, APictureIsStoredRecordedAndShownAsDownloaded) {
    const FakeResource wig = picture(QStringLiteral("wig-1"));
    serve({wig});
    RpkResourceListController* list = openList(1);
    ASSERT_TRUE(list);
    // What the button does, checked before the event loop lets any byte arrive.
    list->didClickDownloadButtonWithRowAtIndex(0, 0);
    // The click sets the start progress and marks the item as downloading at once, and the cover
    // stays over the screen until the download ends.
    EXPECT_EQ(list->dataArray().first()->dlProgress(), RpkResourceListController::kStartProgress);
    EXPECT_EQ(RpkResourceListController::alreadyDownloaded(*list->dataArray().first()),
              RpkResourceListController::ItemState::Downloading);
    EXPECT_FALSE(list->coverView()->isHidden());

    // Once done, the cover goes, the button hides and the body is saved as
    // downloads/WIG/wig-1.png.
    ASSERT_TRUE(waitFor([&] { return status(list, 0) == QStringLiteral("Downloaded"); }));
    EXPECT_TRUE(list->coverView()->isHidden());
    EXPECT_TRUE(itemView(list, 0)->downloadButton()->isHidden());
    // The index holds the path relative to the data cache, and dataCacheFilePath turns it into the
    // location on disk.
    const QString file =
        RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/WIG/wig-1.png"));
    EXPECT_EQ(readFile(file), wig.body);
    const auto entries = RpkDownloadUtil::getResourceListByType(QStringLiteral("WIG"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first()->path(), QStringLiteral("/downloads/WIG/wig-1.png"));
    EXPECT_EQ(entries.first()->dlUrl(), server().fileUrl(wig));
    // The resource had no release date, and the index keeps it null.
    EXPECT_TRUE(entries.first()->releaseDate().isNull());

    // Removed from the index, it can be downloaded again.
    EXPECT_TRUE(RpkDownloadUtil::removeResourceByResId(QStringLiteral("wig-1")));
    // reloadData makes the cells read their state again after the removal.
    list->tableView()->reloadData();
    testsupport::settle();
    EXPECT_EQ(status(list, 0), QStringLiteral("Download"));
}

TEST_F(RpkResourceListControllerTest, AZipPackIsUnpackedBesideItsArchiveAndSurvivesARestart) {
    serve({zipPack(QStringLiteral("scene-1"), goodZip())}, QStringLiteral("CARDSCENE"));
    RpkResourceListController* list = openList(1, QStringLiteral("CARDSCENE"));
    ASSERT_TRUE(list);
    testsupport::tap(itemView(list, 0)->downloadButton());
    ASSERT_TRUE(waitFor([&] { return status(list, 0) == QStringLiteral("Downloaded"); }));
    const QString folder =
        RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/CARDSCENE"));
    // The archive is kept, and its contents are unpacked into a folder named after the id beside
    // it.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/scene-1.zip")).isFile());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/scene-1/scene.png")).isFile());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/scene-1/parts/icon.png")).isFile());
    // No unpacking folder is left behind; what the check of its pictures found is kept beside it.
    EXPECT_EQ(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList{QStringLiteral(".scene-1.checked"), QStringLiteral("scene-1"),
                     QStringLiteral("scene-1.zip")}));

    // A second start reads the index back from its file.
    const QByteArray sandbox = qgetenv("PELMORA_HOME");
    // Reading under an empty home folder drops the index held in memory, so after switching back
    // the next read must come from the index file.
    QTemporaryDir elsewhere;
    qputenv("PELMORA_HOME", elsewhere.path().toUtf8());
    EXPECT_TRUE(RpkDownloadUtil::getDownloadedImageList()->isEmpty());
    qputenv("PELMORA_HOME", sandbox);
    const auto entries = RpkDownloadUtil::getResourceListByType(QStringLiteral("CARDSCENE"));
    ASSERT_EQ(entries.size(), 1);
    // For a ZIP, the recorded path is the unpacked folder rather than the archive, while the file
    // type stays ZIP.
    EXPECT_EQ(entries.first()->path(), QStringLiteral("/downloads/CARDSCENE/scene-1"));
    EXPECT_EQ(entries.first()->filetype(), QStringLiteral("ZIP"));
}

TEST_F(RpkResourceListControllerTest, SortingReloadsFromTheFirstPage) {
    QList<FakeResource> resources;
    for (int i = 1; i <= 4; ++i) {
        resources.append(picture(QStringLiteral("wig-%1").arg(i)));
    }
    serve(resources);
    RpkResourceListController* list = openList(4);
    ASSERT_TRUE(list);
    // segmentChanged is called by hand after the index is set.
    list->sortControl()->setSelectedSegmentIndex(1);
    list->segmentChanged();
    // The old items are cleared at once, before the new first page arrives.
    EXPECT_EQ(list->dataArray().size(), 0);
    ASSERT_TRUE(waitFor([&] { return list->dataArray().size() == 4; }));
    // wig-4 now comes first, so the reload replaced the old order instead of appending to it.
    EXPECT_EQ(list->dataArray().first()->resId(), QStringLiteral("wig-4"));
    const QStringList lists = server().requests().filter(QStringLiteral("/ResManage/res.shtml"));
    ASSERT_EQ(lists.size(), 2);
    // The new sort value is sent before the batch id, and paging restarts at page 1.
    EXPECT_TRUE(lists.last().endsWith(QStringLiteral("&sort=1&batchId=pack-1&page=1&size=12")));
}

// While a downloaded pack's pictures are checked (here pictures of 134 MB of pixel data each), the
// screen answers: its back button cancels the install, which leaves nothing on disk or in the
// index, also once the decodes under way have ended.
TEST_F(RpkResourceListControllerTest, BackWhileAPacksPicturesAreCheckedCancelsTheInstall) {
    const QByteArray heavy = testsupport::png::zeroPixels(4096, 4096, 16, 6);
    QList<rpkfixtures::ZipEntry> files;
    // Twelve copies of one heavy picture keep the check running long enough for back to be pressed
    // during it.
    for (int i = 0; i < 12; ++i) {
        files.append({QStringLiteral("heavy%1.png").arg(i), heavy});
    }
    serve({zipPack(QStringLiteral("heavy"), rpkfixtures::zipArchive(files))},
          QStringLiteral("CARDSCENE"));
    RpkResourceListController* list = openList(1, QStringLiteral("CARDSCENE"));
    ASSERT_TRUE(list);
    // Snapshot of the sandbox files, compared at the end so the cancelled install must leave
    // nothing behind.
    const QStringList before = sandboxFiles();
    const QDir typeFolder(
        RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/CARDSCENE")));
    // A hidden folder matching .heavy.unpack-* in the type folder shows that unpacking and
    // checking are still under way.
    const auto checking = [&] {
        return !typeFolder.entryList({QStringLiteral(".heavy.unpack-*")}, QDir::Dirs | QDir::Hidden)
                    .isEmpty();
    };
    testsupport::tap(itemView(list, 0)->downloadButton());
    ASSERT_TRUE(waitFor(checking, 60000)) << "the check was never seen under way";
    // Back is pressed while that folder exists, and the screen must pop at once.
    testsupport::tap(list->backButton());
    testsupport::settle();
    EXPECT_NE(batch->navigationController()->topViewController(), list);
    EXPECT_TRUE(waitFor([&] { return !checking(); }, 60000));
    // Waits for decodes already handed to the picture decoders, since they can end after the
    // cancel.
    ASSERT_TRUE(platform::OutsidePicture::decoders().waitForDone(60000));
    testsupport::settle();
    EXPECT_TRUE(RpkDownloadUtil::getDownloadedImageList()->isEmpty());
    EXPECT_EQ(sandboxFiles(), before);
}

// Hostile server answers: each is refused, "Download Failed!" shows when a download was tried,
// nothing is recorded and nothing is written (the icon cache aside).
struct Hostile {
    // Used as the name of the test instance.
    const char* name;
    // Makes the served resource hostile (or answers its file hostilely).
    std::function<void(FakeResourceServer& server, FakeResource& resource)> spoil;
    // CARDSCENE cases are served as ZIP, and any other type as PNG.
    QString type = QStringLiteral("CARDSCENE");
    // False when the spoiled resource must not appear in the list at all, leaving only "fine".
    bool listed = true;
};

class RpkResourceListHostileTest : public RpkResourceListControllerTest,
                                   public ::testing::WithParamInterface<Hostile> {};

TEST_P(RpkResourceListHostileTest, IsRefusedAndNothingIsRecordedOrWritten) {
    // The spoiled resource is served first and a good one second, so item 0 is the one tried.
    FakeResource resource = zipPack(QStringLiteral("res-1"), goodZip(), GetParam().type);
    resource.filetype = GetParam().type == QLatin1String("CARDSCENE") ? QStringLiteral("ZIP")
                                                                      : QStringLiteral("PNG");
    // spoil runs before serve, so its changes to the resource and to the server's answers are what
    // gets served.
    GetParam().spoil(server(), resource);
    serve({resource, picture(QStringLiteral("fine"), GetParam().type)}, GetParam().type);
    const QStringList before = sandboxFiles();

    // Two items when the spoiled one is listed, otherwise only "fine".
    RpkResourceListController* list = openList(GetParam().listed ? 2 : 1, GetParam().type);
    ASSERT_TRUE(list);
    if (GetParam().listed) {
        testsupport::tap(itemView(list, 0)->downloadButton());
        ASSERT_TRUE(waitFor([] { return testsupport::visibleAlert() != nullptr; }));
        EXPECT_EQ(testsupport::visibleAlert()->title(), QStringLiteral("Download Failed!"));
        testsupport::answerAlert(0);
        testsupport::settle();
        // After the failure the item is back where it started: Download status, zero progress and
        // no cover.
        EXPECT_EQ(status(list, 0), QStringLiteral("Download"));
        EXPECT_EQ(list->dataArray().first()->dlProgress(), 0.0F);
        EXPECT_TRUE(list->coverView()->isHidden());
    } else {
        EXPECT_EQ(list->dataArray().first()->resId(), QStringLiteral("fine"));
    }
    EXPECT_TRUE(RpkDownloadUtil::getDownloadedImageList()->isEmpty());
    EXPECT_EQ(sandboxFiles(), before);
}

// A harmless first entry and a second one with the given name, so any refusal comes from that
// name.
QByteArray zipWith(const QString& name) {
    return rpkfixtures::zipArchive(
        {{QStringLiteral("ok.png"), QByteArray(100, 'o')}, {name, QByteArray(100, 'x')}});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RpkResourceListHostileTest,
    ::testing::Values(
        Hostile{"TraversalId",
                [](FakeResourceServer&, FakeResource& r) { r.resId = QStringLiteral("../../x"); },
                QStringLiteral("CARDSCENE"), false},
        Hostile{"ZipSlipEntry",
                [](FakeResourceServer&, FakeResource& r) {
                    // Relative segments that climb out of the unpack folder.
                    r.body = zipWith(QStringLiteral("../../../../../../escape.png"));
                }},
        Hostile{"AbsoluteEntry",
                [](FakeResourceServer&, FakeResource& r) {
                    // An absolute entry name.
                    r.body = zipWith(QStringLiteral("/tmp/escape.png"));
                }},
        Hostile{
            "SymbolicLinkEntry",
            [](FakeResourceServer&, FakeResource& r) {
                // A single entry named link whose third field is set and whose content is "/".
                r.body = rpkfixtures::zipArchive({{QStringLiteral("link"), QByteArray("/"), true}});
            }},
        Hostile{"OversizeBody",
                [](FakeResourceServer& server, FakeResource& r) {
                    // The file is answered from another path with one byte more than 50 MiB of
                    // zeros.
                    r.dlUrl = server.baseUrl() + QStringLiteral("/huge.zip");
                    server.setAnswer(QStringLiteral("/huge.zip"),
                                     FakeResourceServer::Answer::zeros(50LL * 1024 * 1024 + 1));
                }},
        Hostile{"BombLikePack",
                [](FakeResourceServer&, FakeResource& r) {
                    // An archive declaring 300 MiB for an entry that holds 1 MiB of zeros.
                    r.body = rpkfixtures::withDeclaredSize(
                        rpkfixtures::zipArchive({{QStringLiteral("bomb"), QByteArray(1 << 20, 0)}}),
                        300U * 1024 * 1024);
                }},
        Hostile{"SizeLyingPack",
                [](FakeResourceServer&, FakeResource& r) {
                    // The same entry declared as only 10 bytes, so a declared size that disagrees
                    // with the data must also fail.
                    r.body = rpkfixtures::withDeclaredSize(
                        rpkfixtures::zipArchive({{QStringLiteral("bomb"), QByteArray(1 << 20, 0)}}),
                        10);
                }},
        Hostile{"FileUrl",
                [](FakeResourceServer&, FakeResource& r) {
                    // A file: URL in place of the server's http address.
                    r.dlUrl = QStringLiteral("file:///etc/passwd");
                },
                QStringLiteral("WIG")},
        Hostile{"TruncatedZip",
                [](FakeResourceServer&, FakeResource& r) { r.body = goodZip().left(120); }},
        Hostile{"NoContentLength",
                [](FakeResourceServer& server, FakeResource& r) {
                    r.dlUrl = server.baseUrl() + QStringLiteral("/chunked.png");
                    // The file is answered without a Content-Length header.
                    server.setAnswer(QStringLiteral("/chunked.png"),
                                     FakeResourceServer::Answer::withoutContentLength("png"));
                },
                QStringLiteral("WIG")}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

TEST_F(RpkResourceListControllerTest, MalformedListAnswerAddsNoRowsAndRecordsNothing) {
    // A pack with no resources, written out field by field with designated initialisers.
    server().addPack({.batchId = QStringLiteral("pack-1"),
                      .batchName = QStringLiteral("Pack"),
                      .restype = QStringLiteral("WIG"),
                      .releaseDate = {},
                      .version = 3,
                      .icon = {},
                      .resources = {},
                      .drawPictures = {}});
    // The resource list answer breaks off inside its first entry.
    server().setAnswer(QStringLiteral("/ResManage/res.shtml"),
                       FakeResourceServer::Answer::withBody("{\"res\": [ {\"resId\": "));
    const QStringList before = sandboxFiles();
    // openList(0) can be met at once, so the request itself is awaited next.
    RpkResourceListController* list = openList(0);
    ASSERT_TRUE(list);
    ASSERT_TRUE(
        waitFor([&] { return server().hits(QStringLiteral("/ResManage/res.shtml")) == 1; }));
    testsupport::settle();
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(sandboxFiles(), before);
}

TEST_F(RpkResourceListControllerTest, DamagedIndexEntriesAreNotTrusted) {
    // An index whose one entry points out of the resource folders, and a damaged one.
    auto entry = std::make_shared<EncodedDownloadImage>();
    entry->setResId(QStringLiteral("wig-1"));
    entry->setRestype(QStringLiteral("WIG"));
    // The path starts in the resource folder but climbs out to Documents.
    entry->setPath(QStringLiteral("/downloads/WIG/../../../Documents"));
    // Documents is created so the climbing path would lead to a folder that exists.
    ASSERT_TRUE(QDir().mkpath(platform::Sandbox::documentsPath()));
    for (const QByteArray& damaged :
         {RpkIndexArchive::encode({entry}), QByteArray("bplist00garbage")}) {
        QFile file(RpkDownloadUtil::indexFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        // A fresh read of the file, as at a start.
        const QByteArray sandbox = qgetenv("PELMORA_HOME");
        QTemporaryDir elsewhere;
        qputenv("PELMORA_HOME", elsewhere.path().toUtf8());
        (void)RpkDownloadUtil::getDownloadedImageList();
        qputenv("PELMORA_HOME", sandbox);
        // Neither file yields any WIG entry.
        EXPECT_TRUE(RpkDownloadUtil::getResourceListByType(QStringLiteral("WIG")).isEmpty());
    }
    serve({picture(QStringLiteral("wig-1"))});
    RpkResourceListController* list = openList(1);
    ASSERT_TRUE(list);
    // The damaged entry was not taken, so wig-1 shows as not downloaded.
    EXPECT_EQ(status(list, 0), QStringLiteral("Download"));
}

}  // namespace
