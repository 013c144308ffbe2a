// Making a photo's renditions, against vipsthumbnail as the reference.
//
// Renditions: a 4000 x 3000 JPEG (generated here) is read as the origin, turned into the working
// rendition, preview and icon, and the three files are written; target under 250 ms and no
// slower than the reference. LoadWorkingRendition reads a 1201 x 901 working rendition back (with
// the preview and icon it makes). VipsThumbnailReference runs vipsthumbnail twice on the same
// file, for a 1200-pixel and a 100-pixel thumbnail. The ratio is printed at the end.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

#include "album/AlbumPhotoDO.h"
#include "shell/COImage.h"

namespace {

QString g_sourcePath;  // the generated 4000 x 3000 JPEG
QString g_workDir;

// A photo-like picture: gradients, shapes and grain, so the JPEG has realistic detail.
bool writeSourcePhoto(const QString& path) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(230, 190, 120));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(42);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate() | 0xff000000u));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(random.bounded(4000), random.bounded(3000)),
                            random.bounded(20, 300), random.bounded(20, 300));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = static_cast<int>(random.bounded(17)) - 8;
            const QRgb p = row[x];
            row[x] = qRgb(qBound(0, qRed(p) + grain, 255), qBound(0, qGreen(p) + grain, 255),
                          qBound(0, qBlue(p) + grain, 255));
        }
    }
    return image.save(path, "JPEG", 92);
}

std::shared_ptr<AlbumPhotoDO> recordInLibrary(qint32 pID) {
    auto photo = std::make_shared<AlbumPhotoDO>();
    photo->setPID(pID);
    photo->setPCreateDate(QStringLiteral("2011-05-03 10:22:11 +0000"));
    photo->setPlatitude(QStringLiteral("48.85"));
    photo->setPlongitude(QStringLiteral("2.35"));
    QDir().mkpath(photo->getPhotoFolder());
    return photo;
}

void Renditions(benchmark::State& state) {
    const auto photo = recordInLibrary(1);
    for (auto _ : state) {
        const auto image = COImage::create();
        image->setPhoto(photo);
        if (!image->setOriginImageWithFile(g_sourcePath) || !image->resizeAndSaveOriginImage()) {
            state.SkipWithError("the renditions could not be made");
            return;
        }
        benchmark::DoNotOptimize(image->iconImage().constBits());
    }
}
BENCHMARK(Renditions)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadWorkingRendition(benchmark::State& state) {
    const auto photo = recordInLibrary(2);
    {
        const auto made = COImage::create();
        made->setPhoto(photo);
        if (!made->setOriginImageWithFile(g_sourcePath) || !made->resizeAndSaveOriginImage() ||
            made->modifyImage().size() != QSize(1201, 901)) {
            state.SkipWithError("no 1201 x 901 working rendition");
            return;
        }
    }
    for (auto _ : state) {
        const auto image = COImage::create();
        image->setPhoto(photo);
        benchmark::DoNotOptimize(image->loadModifyImage().constBits());
    }
}
BENCHMARK(LoadWorkingRendition)->Unit(benchmark::kMillisecond)->UseRealTime();

bool runVipsThumbnail(const QString& program, int size) {
    QProcess process;
    const QString out = QStringLiteral("%1/vips_%2.jpg[Q=70]").arg(g_workDir).arg(size);
    process.start(program, {g_sourcePath, QStringLiteral("-s"), QString::number(size),
                            QStringLiteral("-o"), out});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void VipsThumbnailReference(benchmark::State& state) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (program.isEmpty()) {
        state.SkipWithError("vipsthumbnail is not installed (Debian libvips-tools)");
        return;
    }
    for (auto _ : state) {
        if (!runVipsThumbnail(program, 1200) || !runVipsThumbnail(program, 100)) {
            state.SkipWithError("vipsthumbnail failed");
            return;
        }
    }
}
BENCHMARK(VipsThumbnailReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints as usual and keeps each benchmark's real time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio() const {
        const auto ours = m_times.find("Renditions/real_time");
        const auto reference = m_times.find("VipsThumbnailReference/real_time");
        if (ours == m_times.end() || reference == m_times.end() || reference->second <= 0) {
            std::printf("ratio: not available (a benchmark was skipped or filtered out)\n");
            return;
        }
        std::printf("Renditions %.1f ms, vipsthumbnail 1200 + 100 %.1f ms, ratio %.2f\n",
                    ours->second, reference->second, ours->second / reference->second);
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("PELMORA_HOME", home.path().toUtf8());
    QGuiApplication app(argc, argv);
    g_workDir = home.path();
    g_sourcePath = home.filePath(QStringLiteral("source_4000x3000.jpg"));
    if (!writeSourcePhoto(g_sourcePath)) {
        std::fprintf(stderr, "could not write the source photo\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
