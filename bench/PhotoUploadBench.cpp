// A twelve-megapixel picture shared to the maker's photo service: PhotoUpload runs the uploader's
// three steps (permission from the service, the signed S3 put with public read, the report)
// against a local photo service and a local S3 server (moto, started by scripts/s3-loopback.sh
// with request signing checked). CurlPut puts the same file into the same server with
// `curl --aws-sigv4` (the floor: one signed put and nothing else); CurlStart times curl's idle
// start in the same run. Target: at most 1.3 times curl's time (the printed ratio; also printed
// net of curl's start).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>

#include "LoopbackHttpServer.h"
#include "share/services/quivra/PstUploadFile.h"
#include "share/transport/PstS3Client.h"
#include "support/BenchMain.h"
#include "support/EventWait.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

constexpr int kUploadDeadlineMs = 120000;

QString g_s3Dir;
QString g_photoPath;
QByteArray g_photo;
LoopbackHttpServer* g_photoService = nullptr;

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

struct Outcome : UploadS3FileDelegate {
    bool done = false;
    QString failure;
    void uploadDidFinishUploadWithResponse(PstUploadFile*, const QByteArray&) override {
        done = true;
    }
    void uploadDidFailUploadWithReason(PstUploadFile*, const QString& reason) override {
        failure = reason;
        done = true;
    }
};

void PhotoUpload(benchmark::State& state) {
    for (auto _ : state) {
        PstUploadFile uploader(QStringLiteral("Velk"));
        Outcome outcome;
        uploader.setDelegate(&outcome);
        uploader.uploadToS3WithDataDescriptionFileType(g_photo, QStringLiteral("bench"),
                                                       QStringLiteral("jpg"));
        if (!benchsupport::waitFor([&] { return outcome.done; }, kUploadDeadlineMs) ||
            !outcome.failure.isEmpty()) {
            state.SkipWithError(("upload failed: " + outcome.failure).toStdString().c_str());
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * g_photo.size());
}
BENCHMARK(PhotoUpload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(benchsupport::iterations(5));

void CurlPut(benchmark::State& state) {
    const QString curl =
        benchsupport::findReferenceTool(state, QStringLiteral("curl"), "curl", "curl");
    if (curl.isEmpty()) {
        return;
    }
    // The payload's hash is the one header curl's signer needs from outside; worked out once, so
    // curl's side is only the signed put.
    const QString hash = QString::fromLatin1(PstS3Client::sha256Hex(g_photo));
    int n = 0;
    for (auto _ : state) {
        const QString url = QStringLiteral("%1/%2/bench/curl-%3.jpg")
                                .arg(env("PELMORA_S3_ENDPOINT"), env("PELMORA_S3_BUCKET"))
                                .arg(++n);
        if (!benchsupport::runReferenceTool(
                state, curl,
                {QStringLiteral("-sSf"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                 QStringLiteral("-T"), g_photoPath, QStringLiteral("-H"),
                 QStringLiteral("x-amz-acl: public-read"), QStringLiteral("-H"),
                 QStringLiteral("Content-Type: image/jpeg"), QStringLiteral("-H"),
                 QStringLiteral("x-amz-content-sha256: ") + hash, QStringLiteral("--aws-sigv4"),
                 QStringLiteral("aws:amz:%1:s3").arg(env("PELMORA_S3_REGION")),
                 QStringLiteral("--user"),
                 env("PELMORA_S3_ACCESS_KEY") + u':' + env("PELMORA_S3_SECRET_KEY"), url})) {
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * g_photo.size());
}
BENCHMARK(CurlPut)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(benchsupport::iterations(5));

// curl's idle start, which the reference pays on every run and our uploader never.
const std::string kCurlStart = benchsupport::registerIdleStart(
    "CurlStart", QStringLiteral("curl"), "curl", "curl", {QStringLiteral("--version")});

bool runS3Script(const QString& action) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(PELMORA_SOURCE_DIR "/scripts/s3-loopback.sh"), {action, g_s3Dir});
    return script.waitForFinished(180000) && script.exitCode() == 0;
}

QString prepare(const QString& sandboxPath) {
    g_s3Dir = QDir(sandboxPath).filePath(QStringLiteral("s3"));
    if (!runS3Script(QStringLiteral("start"))) {
        return QStringLiteral("scripts/s3-loopback.sh could not run");
    }
    QFile settings(g_s3Dir + QStringLiteral("/s3.env"));
    if (!settings.open(QIODevice::ReadOnly)) {
        QFile why(g_s3Dir + QStringLiteral("/why-not"));
        return why.open(QIODevice::ReadOnly) ? QString::fromUtf8(why.readAll()).trimmed()
                                             : QStringLiteral("no local S3 server");
    }
    for (const QByteArray& line : settings.readAll().split('\n')) {
        if (const qsizetype eq = line.indexOf('='); eq > 0) {
            qputenv(line.left(eq).constData(), line.mid(eq + 1));
        }
    }
    // The photo service grants every upload and takes every report, at once.
    g_photoService = new LoopbackHttpServer;
    g_photoService->http().Get(
        R"(/PhotoServer/photo\.shtml)", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<r><success>true</success></r>", "text/xml");
        });
    if (!g_photoService->start()) {
        return QStringLiteral("the photo service could not listen");
    }
    qputenv("PELMORA_PHOTO_SERVICE_URL", g_photoService->baseUrl().toUtf8());
    g_photoPath = QDir(sandboxPath).filePath(QStringLiteral("photo.jpg"));
    if (!benchsupport::writeSamplePhoto(g_photoPath)) {
        return QStringLiteral("could not write %1").arg(g_photoPath);
    }
    QFile photo(g_photoPath);
    if (!photo.open(QIODevice::ReadOnly)) {
        return QStringLiteral("could not read %1").arg(g_photoPath);
    }
    g_photo = photo.readAll();
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.prepare = prepare,
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "PhotoUpload/iterations:5/real_time",
                 .oursLabel = "Photo upload, three steps, 12 MP",
                 .reference = "CurlPut/iterations:5/real_time",
                 .referenceLabel = "curl --aws-sigv4 put",
                 .decimals = 2,
                 .referenceStart = kCurlStart,
             },
         .finish =
             [](const benchsupport::BenchReporter&) {
                 std::printf("Picture: %lld bytes; target ratio 1.3 at most\n",
                             static_cast<long long>(g_photo.size()));
                 if (g_photoService != nullptr) {
                     g_photoService->stop();
                     delete g_photoService;
                 }
                 (void)runS3Script(QStringLiteral("stop"));
             },
         .interleavedRepetitions = 5});
}
