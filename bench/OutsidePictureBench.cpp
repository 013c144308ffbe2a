// Decoding outside pictures on the picture pool: 200 map tiles (256 × 256 PNGs of drawn streets,
// labels and shading, as a tile server sends them) through platform::OutsidePicture::decode, the
// gate's walk included, on its pool of two, against a plain decode of the same tiles by Qt's PNG
// reader on two threads (the floor). Target: at most 1.3 times the plain decode (the printed
// ratio). Beside it, the gate as it was before its pixel data was unpacked once (the whole walk,
// then the decoder), and the same three with 20 large pictures of a pack (1024 × 1024 photo-like
// PNGs), where the pixel data weighs more than the chunks.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <atomic>
#include <optional>

#include "platform/services/OutsidePicture.h"
#include "support/BenchMain.h"

namespace {

constexpr int kTiles = 200;
constexpr int kTileSide = 256;
constexpr int kLargePictures = 20;
constexpr int kLargeSide = 1024;

QList<QByteArray> g_tiles;
QList<QByteArray> g_large;

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// A tile as map servers draw them: a ground colour, blocks, streets and a few labels.
QByteArray tile(int seed) {
    QRandomGenerator random(quint32(seed) + 1);
    QImage image(kTileSide, kTileSide, QImage::Format_ARGB32);
    image.fill(QColor(242, 239, 233));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        painter.fillRect(random.bounded(kTileSide), random.bounded(kTileSide),
                         20 + random.bounded(60), 20 + random.bounded(60),
                         QColor::fromHsv(random.bounded(360), 40, 220));
    }
    for (int i = 0; i < 8; ++i) {
        painter.setPen(QPen(QColor(255, 255, 255), 4 + random.bounded(6)));
        painter.drawLine(random.bounded(kTileSide), 0, random.bounded(kTileSide), kTileSide);
        painter.drawLine(0, random.bounded(kTileSide), kTileSide, random.bounded(kTileSide));
    }
    painter.setPen(QColor(80, 80, 80));
    for (int i = 0; i < 4; ++i) {
        painter.drawText(random.bounded(200), 20 + random.bounded(220),
                         QStringLiteral("Street %1").arg(seed * 4 + i));
    }
    painter.end();
    return pngOf(image);
}

// A photo-like picture: smooth shading with grain.
QByteArray largePicture(int seed) {
    QRandomGenerator random(quint32(seed) + 100);
    QImage image(kLargeSide, kLargeSide, QImage::Format_RGB32);
    for (int y = 0; y < kLargeSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kLargeSide; ++x) {
            const int grain = int(random.bounded(24));
            line[x] = qRgb((x / 4 + grain) & 255, (y / 4 + grain) & 255, ((x + y) / 8) & 255);
        }
    }
    return pngOf(image);
}

// Decodes every picture on `pool` with `decode`; false when one did not decode.
template <typename Decode>
bool decodeAll(QThreadPool& pool, const QList<QByteArray>& pictures, Decode decode) {
    std::atomic<int> failed = 0;
    for (const QByteArray& bytes : pictures) {
        pool.start([&failed, &bytes, decode] {
            if (decode(bytes).isNull()) {
                ++failed;
            }
        });
    }
    pool.waitForDone();
    return failed == 0;
}

QImage outsideDecode(const QByteArray& bytes) {
    return platform::OutsidePicture::decode(bytes, [](const QSize&) { return true; });
}

QImage plainDecode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The gate as it was: the whole walk (the pixel data unpacked to be counted), then the decoder
// unpacking it again from the chunks the walk kept.
QImage walkThenDecode(const QByteArray& bytes) {
    const std::optional<platform::OutsidePicture::Walked> walked =
        platform::OutsidePicture::walk(bytes);
    return walked ? plainDecode(walked->pixels) : QImage();
}

enum class Path { Gate, WalkThenDecode, Plain };

void run(benchmark::State& state, const QList<QByteArray>& pictures, Path path) {
    QThreadPool plain;
    plain.setMaxThreadCount(platform::OutsidePicture::kMaxDecodesAtOnce);
    QThreadPool& pool = path == Path::Gate ? platform::OutsidePicture::decoders() : plain;
    for (auto _ : state) {
        const bool decoded = path == Path::Gate    ? decodeAll(pool, pictures, outsideDecode)
                             : path == Path::Plain ? decodeAll(pool, pictures, plainDecode)
                                                   : decodeAll(pool, pictures, walkThenDecode);
        if (!decoded) {
            state.SkipWithError("a picture did not decode");
            return;
        }
    }
}

void TilesOnThePool(benchmark::State& state) {
    run(state, g_tiles, Path::Gate);
}
BENCHMARK(TilesOnThePool)->Unit(benchmark::kMillisecond)->UseRealTime();

void TilesWalkedThenDecoded(benchmark::State& state) {
    run(state, g_tiles, Path::WalkThenDecode);
}
BENCHMARK(TilesWalkedThenDecoded)->Unit(benchmark::kMillisecond)->UseRealTime();

void TilesPlainDecode(benchmark::State& state) {
    run(state, g_tiles, Path::Plain);
}
BENCHMARK(TilesPlainDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void LargePicturesOnThePool(benchmark::State& state) {
    run(state, g_large, Path::Gate);
}
BENCHMARK(LargePicturesOnThePool)->Unit(benchmark::kMillisecond)->UseRealTime();

void LargePicturesWalkedThenDecoded(benchmark::State& state) {
    run(state, g_large, Path::WalkThenDecode);
}
BENCHMARK(LargePicturesWalkedThenDecoded)->Unit(benchmark::kMillisecond)->UseRealTime();

void LargePicturesPlainDecode(benchmark::State& state) {
    run(state, g_large, Path::Plain);
}
BENCHMARK(LargePicturesPlainDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Gui,
         .prepare =
             [](const QString&) {
                 for (int i = 0; i < kTiles; ++i) {
                     g_tiles.append(tile(i));
                 }
                 for (int i = 0; i < kLargePictures; ++i) {
                     g_large.append(largePicture(i));
                 }
                 return QString();
             },
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "TilesOnThePool/real_time",
                 .oursLabel = "200 map tiles through the picture gate on its pool of two",
                 .targetMs = std::nullopt,
                 .reference = "TilesPlainDecode/real_time",
                 .referenceLabel = "Qt's PNG reader on two threads, the floor (target ratio 1.3 "
                                   "or less)",
                 .decimals = 2,
             },
         .moreRatios =
             {
                 benchsupport::BenchReporter::RatioLine{
                     .ours = "TilesWalkedThenDecoded/real_time",
                     .oursLabel = "200 map tiles walked whole, then decoded (the gate before)",
                     .targetMs = std::nullopt,
                     .reference = "TilesPlainDecode/real_time",
                     .referenceLabel = "Qt's PNG reader on two threads, the floor",
                     .decimals = 2,
                 },
                 benchsupport::BenchReporter::RatioLine{
                     .ours = "LargePicturesOnThePool/real_time",
                     .oursLabel = "20 pictures of 1024 x 1024 through the picture gate",
                     .targetMs = std::nullopt,
                     .reference = "LargePicturesPlainDecode/real_time",
                     .referenceLabel = "Qt's PNG reader on two threads, the floor",
                     .decimals = 2,
                 },
                 benchsupport::BenchReporter::RatioLine{
                     .ours = "LargePicturesWalkedThenDecoded/real_time",
                     .oursLabel = "20 pictures of 1024 x 1024 walked whole, then decoded",
                     .targetMs = std::nullopt,
                     .reference = "LargePicturesPlainDecode/real_time",
                     .referenceLabel = "Qt's PNG reader on two threads, the floor",
                     .decimals = 2,
                 },
             },
         .interleavedRepetitions = 5});
}
