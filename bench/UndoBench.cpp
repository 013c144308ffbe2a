// The editor's undo history at a 1201 x 901 working rendition (with its preview and icon),
// against libjpeg-turbo's command-line tools on the same pictures.
//
// AddStep writes a step's three JPEG files (target 60 ms); Undo and Redo load a step's three
// files back into the photo on a worker while the caller waits (target 40 ms). CjpegReference
// encodes the same three renditions at quality 70 with cjpeg, DjpegReference decodes the three
// step files with djpeg. The ratios are printed at the end.
#include <QDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "factory/editor/FacUndoService.h"
#include "shell/image/COImage.h"
#include "support/BenchMain.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

// Size of the sample picture that editedPhoto sets as the photo's working rendition; prepare saves
// its renditions from a photo of the same size, so cjpeg encodes the same pictures that AddStep
// writes.
constexpr QSize kWorkingSize(1201, 901);
// Steps kept before a benchmark clears the history, so files do not pile up.
constexpr int kStepsKept = 8;

// Set by prepare to the sandbox path; the reference tools write their outputs here under fixed
// names, overwriting them on every iteration.
QString g_workDir;
QStringList g_renditionImages;  // PPM files of the three renditions, cjpeg's input

// Each call builds a new photo with a new sample picture, so no benchmark shares a photo or
// history with another.
std::shared_ptr<COImage> editedPhoto() {
    auto photo = COImage::create();
    photo->setImageHaveChanged(true);
    photo->setModifyImage(benchsupport::makeSamplePhoto(kWorkingSize));
    return photo;
}

void AddStep(benchmark::State& state) {
    const auto photo = editedPhoto();
    const auto history = FacUndoService::create();
    history->setImage(photo);
    // Each iteration writes one more step; the history only grows until the check below clears it.
    for (auto _ : state) {
        if (!history->addStep()) {
            state.SkipWithError("the step could not be written");
            return;
        }
        // Once the history holds kStepsKept steps, it is cleared with timing paused, so the cost
        // of deleting files stays out of the measured time. For example, the eighth step's write
        // is timed and the clear after it is not.
        if (history->currentStep() >= kStepsKept) {
            state.PauseTiming();
            history->clear();
            state.ResumeTiming();
        }
    }
    // Removes the last steps' files before the next benchmark runs.
    history->clear();
}
BENCHMARK(AddStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// Undo (or redo) timed, the way back untimed.
void moveBetweenTwoSteps(benchmark::State& state, bool timeUndo) {
    const auto photo = editedPhoto();
    const auto history = FacUndoService::create();
    history->setImage(photo);
    // Two steps give undo a step to go back to. For Redo, one untimed undo first leaves a step to
    // redo. The checks short-circuit, so a failed addStep stops the later calls.
    if (!history->addStep() || !history->addStep() || (!timeUndo && !history->undo())) {
        state.SkipWithError("the steps could not be written");
        return;
    }
    for (auto _ : state) {
        // Only this move is timed; the reverse move runs while timing is paused, so every
        // iteration starts from the same step.
        const bool moved = timeUndo ? history->undo() : history->redo();
        state.PauseTiming();
        const bool back = timeUndo ? history->redo() : history->undo();
        state.ResumeTiming();
        // break rather than return, so history->clear() below still runs after a failed load.
        if (!moved || !back) {
            state.SkipWithError("a step could not be loaded");
            break;
        }
        // Reads the icon after the move so the loaded result counts as used.
        benchmark::DoNotOptimize(photo->iconImage().constBits());
    }
    history->clear();
}

void Undo(benchmark::State& state) {
    moveBetweenTwoSteps(state, true);
}
BENCHMARK(Undo)->Unit(benchmark::kMillisecond)->UseRealTime();

void Redo(benchmark::State& state) {
    moveBetweenTwoSteps(state, false);
}
BENCHMARK(Redo)->Unit(benchmark::kMillisecond)->UseRealTime();

// cjpeg and djpeg are both looked for under the libjpeg-turbo-progs package.
QString findTool(benchmark::State& state, const char* name) {
    return benchsupport::findReferenceTool(state, QString::fromLatin1(name), name,
                                           "libjpeg-turbo-progs");
}

void CjpegReference(benchmark::State& state) {
    const QString cjpeg = findTool(state, "cjpeg");
    if (cjpeg.isEmpty()) {
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < g_renditionImages.size(); ++i) {
            // One output per rendition index: cjpeg_0 to cjpeg_2 for the working, preview and icon
            // renditions in prepare's order.
            const QString out = QStringLiteral("%1/cjpeg_%2.jpg").arg(g_workDir).arg(i);
            // The benchmark ends at the first failed run of the tool.
            if (!benchsupport::runReferenceTool(
                    state, cjpeg,
                    {QStringLiteral("-quality"), QStringLiteral("70"), QStringLiteral("-outfile"),
                     out, g_renditionImages[i]})) {
                return;
            }
        }
    }
}
BENCHMARK(CjpegReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void DjpegReference(benchmark::State& state) {
    const QString djpeg = findTool(state, "djpeg");
    if (djpeg.isEmpty()) {
        return;
    }
    // The step files of one step, as undo reads them.
    const auto photo = editedPhoto();
    const auto history = FacUndoService::create();
    history->setImage(photo);
    // Writes one step untimed; the names ending in 0 below take that step's three files.
    if (!history->addStep()) {
        state.SkipWithError("the step could not be written");
        return;
    }
    const QStringList steps = {
        history->docPathFromString(QStringLiteral("nameUndoModifyImage0.jpg")),
        history->docPathFromString(QStringLiteral("nameUndoPreviewImage0.jpg")),
        history->docPathFromString(QStringLiteral("nameUndoIconImage0.jpg"))};
    for (auto _ : state) {
        for (int i = 0; i < steps.size(); ++i) {
            const QString out = QStringLiteral("%1/djpeg_%2.ppm").arg(g_workDir).arg(i);
            if (!benchsupport::runReferenceTool(state, djpeg,
                                                {QStringLiteral("-outfile"), out, steps[i]})) {
                return;
            }
        }
    }
    // Deletes the step files written for this reference.
    history->clear();
}
BENCHMARK(DjpegReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// An idle start counted by running the tool with -version. The ratio lines use it with
// referenceStarts = 3, because each reference iteration launches the tool three times.
const std::string kCjpegStart =
    benchsupport::registerIdleStart("CjpegStart", QStringLiteral("cjpeg"), "cjpeg",
                                    "libjpeg-turbo-progs", {QStringLiteral("-version")});

const std::string kDjpegStart =
    benchsupport::registerIdleStart("DjpegStart", QStringLiteral("djpeg"), "djpeg",
                                    "libjpeg-turbo-progs", {QStringLiteral("-version")});

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Gui,
         .prepare =
             [](const QString& sandboxPath) {
                 // Also the directory for the reference tools' outputs.
                 g_workDir = sandboxPath;
                 const auto photo = editedPhoto();
                 // Working, preview and icon renditions, in that order, taken from a fresh photo.
                 const QImage renditions[] = {photo->modifyImage(), photo->previewImage(),
                                              photo->iconImage()};
                 for (int i = 0; i < 3; ++i) {
                     const QString path =
                         QStringLiteral("%1/rendition_%2.ppm").arg(sandboxPath).arg(i);
                     // A non-empty message reports that preparation failed; the empty string
                     // returned after the loop means it succeeded.
                     if (!renditions[i].save(path, "PPM")) {
                         return QStringLiteral("could not write the renditions");
                     }
                     // Filled in the same order as the renditions, which is also the order
                     // CjpegReference reads them in.
                     g_renditionImages << path;
                 }
                 return QString();
             },
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "AddStep/real_time",
                 .oursLabel = "Add step",
                 .targetMs = 60,
                 .reference = "CjpegReference/real_time",
                 .referenceLabel = "cjpeg of the three renditions",
                 .referenceStart = kCjpegStart,
                 .referenceStarts = 3,
             },
         .moreRatios = {benchsupport::BenchReporter::RatioLine{
             .ours = "Undo/real_time",
             .oursLabel = "Undo",
             .targetMs = 40,
             .reference = "DjpegReference/real_time",
             .referenceLabel = "djpeg of the three step files",
             .referenceStart = kDjpegStart,
             .referenceStarts = 3,
         }}});
}
