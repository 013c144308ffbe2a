// Exporting an edit at the editor's working size, 1201 x 901: saving it into Saved Photos and
// writing a mail with it into the Outbox, against command-line tools doing the same file work.
//
// SaveToSavedPhotos runs the system-album exporter: the picture handed to a worker that encodes
// and writes a new JPEG in Saved Photos, the clock stopped when the completion is back on the
// main thread (target 80 ms). WriteMail runs the mail utility as the export sheet does: the
// edit's JPEG file read and attached, the composer made and sent, the Internet message with its
// base64 attachment written into the Outbox, the clock stopped when the result is reported
// (target 80 ms). CjpegReference encodes the same picture at quality 90 with cjpeg;
// Base64Reference encodes the edit's JPEG file with base64 into a file. Each tool's idle start
// is timed in the same run and its ratio also given net of it.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include "platform/services/MailComposeViewController.h"
#include "platform/services/SavedPhotosAlbum.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "share/container/MailUIUtil.h"
#include "share/container/SysPhotoAlbumExporter.h"
#include "shell/widgets/PstActivityIndicator.h"
#include "support/BenchMain.h"
#include "support/EventWait.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

constexpr QSize kWorkingSize(1201, 901);

QString g_workDir;
QString g_editPpm;   // cjpeg's input
QString g_editJpeg;  // the edit's file, as the undo history writes it (quality 70)
QImage g_edit;

class Outcome : public ImageExporterDelegate {
public:
    void imageExporterDidFailWithError(ImageExporter*, const QString&) override { failed = true; }
    void imageExporterDidFinishExporting(ImageExporter*) override { ++finished; }
    int finished = 0;
    bool failed = false;
};

void removeSavedPhotos() {
    QDir(platform::SavedPhotosAlbum::folderPath()).removeRecursively();
}

void SaveToSavedPhotos(benchmark::State& state) {
    platform::Animation::setInstant(true);
    platform::Window window(2.0);
    window.makeKey();
    window.setRootViewController(new platform::ViewController(&window));
    Outcome outcome;
    SysPhotoAlbumExporter exporter(g_edit);
    exporter.setDelegate(&outcome);
    for (auto _ : state) {
        const int before = outcome.finished;
        QElapsedTimer clock;
        clock.start();
        exporter.beginWithView(nullptr);
        if (!benchsupport::waitFor([&] { return outcome.finished > before || outcome.failed; },
                                   20000) ||
            outcome.failed) {
            state.SkipWithError("the picture was not saved");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        PstActivityIndicator::currentIndicator()->hide();
        removeSavedPhotos();
    }
    QCoreApplication::processEvents();
}
BENCHMARK(SaveToSavedPhotos)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(20));

// The export sheet's side of a mail: its texts and the edit's file, and a user who sends at once.
class Mailer : public MailSource, public MailDelegate {
public:
    QString getSubject() override { return QStringLiteral("A picture for you"); }
    QString getContent() override { return QStringLiteral("Here is a picture I made."); }
    QList<MailAttachInfo> getAttachInfos() override {
        return {MailAttachInfo(g_editJpeg, QStringLiteral("image/jpg"))};
    }
    QStringList getTOMailAddress() override { return {}; }
    bool isContentHtml() override { return false; }
    void showMailUI(platform::MailComposeViewController* composer) override {
        host->presentModalViewControllerAnimated(composer, false);
        composer->send();
    }
    void showResultandDoEnd(const QString&, platform::MailComposeViewController*) override {
        host->dismissModalViewControllerAnimated(false);
        ++results;
    }
    platform::ViewController* host = nullptr;
    int results = 0;
};

void WriteMail(benchmark::State& state) {
    platform::Animation::setInstant(true);
    platform::Window window(2.0);
    window.makeKey();
    auto* host = new platform::ViewController(&window);
    window.setRootViewController(host);
    Mailer mailer;
    mailer.host = host;
    MailUIUtil util;
    util.setMailSource(&mailer);
    util.setMailDelegate(&mailer);
    for (auto _ : state) {
        const int before = mailer.results;
        QElapsedTimer clock;
        clock.start();
        util.showSendMailUI();
        if (mailer.results != before + 1 ||
            util.lastResult() != platform::MailComposeResult::Sent) {
            state.SkipWithError("the mail was not written");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        QCoreApplication::processEvents();
        QDir(platform::MailOutbox::folderPath()).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(WriteMail)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(20));

void CjpegReference(benchmark::State& state) {
    const QString cjpeg = benchsupport::findReferenceTool(state, QStringLiteral("cjpeg"), "cjpeg",
                                                          "libjpeg-turbo-progs");
    if (cjpeg.isEmpty()) {
        return;
    }
    const QString out = QDir(g_workDir).filePath(QStringLiteral("cjpeg.jpg"));
    for (auto _ : state) {
        if (!benchsupport::runReferenceTool(state, cjpeg,
                                            {QStringLiteral("-quality"), QStringLiteral("90"),
                                             QStringLiteral("-outfile"), out, g_editPpm})) {
            return;
        }
    }
}
BENCHMARK(CjpegReference)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string kCjpegStart =
    benchsupport::registerIdleStart("CjpegStart", QStringLiteral("cjpeg"), "cjpeg",
                                    "libjpeg-turbo-progs", {QStringLiteral("-version")});

void Base64Reference(benchmark::State& state) {
    const QString base64 =
        benchsupport::findReferenceTool(state, QStringLiteral("base64"), "base64", "coreutils");
    if (base64.isEmpty()) {
        return;
    }
    const QString out = QDir(g_workDir).filePath(QStringLiteral("edit.b64"));
    for (auto _ : state) {
        if (!benchsupport::runReferenceTool(
                state, base64, {QStringLiteral("-w"), QStringLiteral("76"), g_editJpeg}, out)) {
            return;
        }
    }
}
BENCHMARK(Base64Reference)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string kBase64Start = benchsupport::registerIdleStart(
    "Base64Start", QStringLiteral("base64"), "base64", "coreutils", {QStringLiteral("--version")});

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Widgets,
         .prepare =
             [](const QString& sandboxPath) {
                 g_workDir = sandboxPath;
                 qputenv("PELMORA_PHOTO_LIBRARY",
                         QDir(sandboxPath).filePath(QStringLiteral("Pictures")).toUtf8());
                 g_edit = benchsupport::makeSamplePhoto(kWorkingSize);
                 g_editPpm = QDir(sandboxPath).filePath(QStringLiteral("edit.ppm"));
                 g_editJpeg =
                     QDir(sandboxPath).filePath(QStringLiteral("nameUndoModifyImage1.jpg"));
                 return g_edit.save(g_editPpm, "PPM") && g_edit.save(g_editJpeg, "JPG", 70)
                            ? QString()
                            : QStringLiteral("could not write the edit");
             },
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "SaveToSavedPhotos/iterations:20/manual_time",
                 .oursLabel = "Save to Saved Photos",
                 .targetMs = 80,
                 .reference = "CjpegReference/real_time",
                 .referenceLabel = "cjpeg of the edit",
                 .referenceStart = kCjpegStart,
             },
         .moreRatios = {benchsupport::BenchReporter::RatioLine{
             .ours = "WriteMail/iterations:20/manual_time",
             .oursLabel = "Mail into the Outbox",
             .targetMs = 80,
             .reference = "Base64Reference/real_time",
             .referenceLabel = "base64 of the edit's file",
             .referenceStart = kBase64Start,
         }}});
}
