// The device-link chat's hot paths, for a history page of 10 picture messages from the peer:
//   - DatabasePage: the page read from the device-link database (messages, senders, pictures);
//     target 10 ms;
//   - FirstDisplay: the chat pushed without animation until its first frame is drawn with the
//     page's bubbles; target 50 ms;
//   - IconsShown: the same until every bubble on screen shows its icon instead of the
//     placeholder (icons load on the bubble views' queues); target 200 ms;
//   - ReceivedIcon: the preview and icon of a received 12-megapixel picture made on a worker
//     and timed from the main thread until the worker is done; target 400 ms, against
//     libjpeg-turbo's djpeg -scale 1/4 (the scale our decode uses) of the same file.
// Rounds of all four run in random interleaved order (3 repetitions unless the command line sets
// some); ratios are taken between medians.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <future>
#include <memory>

#include "d2d/chat/ChatViewController.h"
#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/store/D2DFileService.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "d2d/store/D2DPictureRenditions.h"
#include "platform/core/Worker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/theme/PublicStyleManager.h"
#include "support/BenchMain.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

constexpr int kPageMessages = 10;
constexpr int kDeadlineMs = 10000;
const QSize kReceivedSize(1600, 1200);

QString g_workDir;
QString g_received12mp;
std::shared_ptr<D2DNetService> g_peer;

QString makePeerAndPage() {
    D2DLogicService logic;
    auto peer = std::make_shared<D2DUserInfoDO>();
    peer->setDeviceID(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000BEA1"));
    peer->setUserName(QStringLiteral("Bea"));
    peer->setUserSex(QStringLiteral("1"));
    if (!logic.insertUserInfo(*peer)) {
        return QStringLiteral("could not store the peer");
    }
    const auto self = logic.getSelfUserInfo();
    const QString folder = D2DFileService::rootPath() + QStringLiteral("/bench");
    QDir().mkpath(folder);
    const QImage sample = benchsupport::makeSamplePhoto(kReceivedSize);
    for (int i = 0; i < kPageMessages; ++i) {
        const QString picture =
            QStringLiteral("%1/P%2.jpg").arg(folder).arg(i + 1, 8, 10, QChar('0'));
        if (!sample.save(picture, "JPEG", 90)) {
            return QStringLiteral("could not write %1").arg(picture);
        }
        auto message = D2DMessageInfoDO::init();
        message->setMessageType(1);
        message->setMessageSender(peer);
        message->setMessageReciever(self);
        message->setDeviceID(peer->DeviceID());
        auto record = D2DPicInfoDO::init();
        record->setPicUrl(QUrl::fromLocalFile(picture).toString());
        message->addPic(record);
        // Made as the message writer makes them: off the main thread.
        const bool written =
            std::async(std::launch::async, [&] {
                return D2DPictureRenditions::writePreviewAndIcon(
                    picture, record->getPreviewImagePath(), record->getIconImagePath());
            }).get();
        if (!written || !logic.insertMessage(*message)) {
            return QStringLiteral("could not store message %1").arg(i + 1);
        }
    }
    g_peer = std::make_shared<D2DNetService>();
    g_peer->setUserInfo(peer);
    return {};
}

void DatabasePage(benchmark::State& state) {
    AlbumD2DManager manager;
    for (auto _ : state) {
        const auto page = manager.getMessageListWithUserListFrom(g_peer, 0);
        if (page.size() != kPageMessages || page.first()->pics().size() != 1) {
            state.SkipWithError("the page was not read with its pictures");
            return;
        }
        benchmark::DoNotOptimize(page.constData());
    }
}
BENCHMARK(DatabasePage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every bubble view on screen shows a picture other than the placeholder.
bool iconsShown(ChatViewController* chat, const QImage& placeholder) {
    const auto cells = chat->tableView()->visibleCells();
    if (cells.isEmpty()) {
        return false;
    }
    for (platform::TableViewCell* cell : cells) {
        auto* bubble = qobject_cast<BubbleCellView*>(
            cell->contentView()->viewWithTag(ChatViewController::kBubbleTag));
        if (!bubble || bubble->imageViews().first()->image() == placeholder) {
            return false;
        }
    }
    return true;
}

enum class OpenUntil { FirstFrame, IconsShown };

void openChat(benchmark::State& state, OpenUntil until) {
    platform::Window window(2.0);
    window.makeKey();
    auto* navigation = new platform::NavigationController(new platform::ViewController);
    window.setRootViewController(navigation);
    window.grab();
    AlbumD2DManager manager;
    const QImage placeholder =
        PublicStyleManager::sharedPublicStyleManager().getStyledImage(QStringLiteral("D2D/dt"));
    for (auto _ : state) {
        auto* chat = new ChatViewController;
        chat->setManager(&manager);
        chat->setDService(g_peer);
        navigation->pushViewControllerAnimated(chat, false);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.grab().cacheKey());
        if (chat->cellInfomation().size() != kPageMessages) {
            state.SkipWithError("the chat did not show the page");
            break;
        }
        if (until == OpenUntil::IconsShown) {
            const QDeadlineTimer deadline(kDeadlineMs);
            while (!iconsShown(chat, placeholder) && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            }
            if (deadline.hasExpired()) {
                state.SkipWithError("the icons did not arrive");
                break;
            }
            benchmark::DoNotOptimize(window.grab().cacheKey());
        }
        state.PauseTiming();
        navigation->popToRootViewControllerAnimated(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    window.setRootViewController(nullptr);
    delete navigation;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void FirstDisplay(benchmark::State& state) {
    openChat(state, OpenUntil::FirstFrame);
}
BENCHMARK(FirstDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

void IconsShown(benchmark::State& state) {
    openChat(state, OpenUntil::IconsShown);
}
BENCHMARK(IconsShown)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReceivedIcon(benchmark::State& state) {
    const QString preview = QDir(g_workDir).filePath(QStringLiteral("received_preview.jpg"));
    const QString icon = QDir(g_workDir).filePath(QStringLiteral("received_icon.jpg"));
    for (auto _ : state) {
        auto written = std::make_shared<bool>(false);
        QEventLoop loop;
        const QString picture = g_received12mp;
        platform::Worker::start(
            nullptr,
            [picture, preview, icon, written](platform::WorkerToken&) {
                *written = D2DPictureRenditions::writePreviewAndIcon(picture, preview, icon);
            },
            [&loop] { loop.quit(); });
        loop.exec();
        if (!*written) {
            state.SkipWithError("the preview and icon were not written");
            return;
        }
    }
}
BENCHMARK(ReceivedIcon)->Unit(benchmark::kMillisecond)->UseRealTime();

void DjpegReference(benchmark::State& state) {
    benchsupport::runDjpegScaled(state, QStringLiteral("1/4"), g_received12mp,
                                 QDir(g_workDir).filePath(QStringLiteral("djpeg.ppm")));
}
BENCHMARK(DjpegReference)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string kDjpegStart =
    benchsupport::registerIdleStart("DjpegStart", QStringLiteral("djpeg"), "djpeg",
                                    "libjpeg-turbo-progs", {QStringLiteral("-version")});

QString prepare(const QString& sandboxPath) {
    g_workDir = sandboxPath;
    g_received12mp = QDir(sandboxPath).filePath(QStringLiteral("received12mp.jpg"));
    if (!benchsupport::writeSamplePhoto(g_received12mp)) {
        return QStringLiteral("could not write the received picture");
    }
    return makePeerAndPage();
}

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Widgets,
         .prepare = prepare,
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "ReceivedIcon/real_time",
                 .oursLabel = "Preview and icon of a received 12 MP picture",
                 .targetMs = 400,
                 .reference = "DjpegReference/real_time",
                 .referenceLabel = "djpeg -scale 1/4",
                 .referenceStart = kDjpegStart,
             },
         // The page, the first display and the icons have no outside tool doing the same; their
         // times stand against their targets.
         .finish =
             [](const benchsupport::BenchReporter& reporter) {
                 reporter.printAgainstTarget("DatabasePage/real_time",
                                             "Chat page from the database", 10);
                 reporter.printAgainstTarget("FirstDisplay/real_time", "Chat first display", 50);
                 reporter.printAgainstTarget("IconsShown/real_time", "Chat icons shown", 200);
             },
         .interleavedRepetitions = 3});
}
