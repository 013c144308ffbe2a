// pelmora_rpkserver: a resource-pack server on 127.0.0.1 with a generated catalogue, for trying
// the download screens by hand:
//
//     build/tools/rpkserver/pelmora_rpkserver [--port=8170]
//     build/src/app/pelmora --open=RpkResourceBatchController:WIG
//
// (8170 is the application's default server address; another port needs
// PELMORA_RESOURCE_SERVER=http://127.0.0.1:<port> for the application.)
//
// Every type the tools read has 14 packs (two pages); each pack has 7 resources, pictures for the
// element types, frame packs as the frame tool reads them, scene packs ("scene.png" with its
// "rect.json") for the scene types and collage packs (a thumbnail and a background, named as the
// collage screen reads them) for the collage types. It listens at once and draws a pack's
// pictures when they are first asked for. Ctrl+C stops it.
#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

#include "CollageFixtures.h"
#include "FakeResourceServer.h"
#include "FrameFixtures.h"
#include "ResourceFixtures.h"
#include "SceneFixtures.h"

namespace {

constexpr int kPacksPerType = 14;
constexpr int kResourcesPerPack = 7;

const QStringList kPictureTypes = {QStringLiteral("BLUSH"),   QStringLiteral("WIG"),
                                   QStringLiteral("PUPIL"),   QStringLiteral("EYELASH"),
                                   QStringLiteral("EYEBROW"), QStringLiteral("EYESHADOW")};
const QStringList kPackTypes = {QStringLiteral("NORMALFRAME"),  QStringLiteral("TEXTUREFRAME"),
                                QStringLiteral("ALBUMFRAME"),   QStringLiteral("CARDSCENE"),
                                QStringLiteral("CLASSICSCENE"), QStringLiteral("HOLIDAYSCENE"),
                                QStringLiteral("JIGTEMP"),      QStringLiteral("JIGFREE")};

QColor colourFor(int n) {
    return QColor::fromHsv((n * 47) % 360, 150, 210);
}

FakeResourceServer::Pack makePack(const QString& type, int packNumber, bool zip) {
    FakeResourceServer::Pack pack;
    pack.batchId = QStringLiteral("%1-%2").arg(type.toLower()).arg(packNumber + 1);
    pack.batchName = QStringLiteral("%1 pack %2").arg(type.toLower()).arg(packNumber + 1);
    pack.restype = type;
    pack.releaseDate = QStringLiteral("2013-%1-%2")
                           .arg(1 + packNumber % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + packNumber * 2, 2, 10, QLatin1Char('0'));
    pack.version = packNumber % 3 == 0 ? 3 : 2;
    for (int i = 0; i < kResourcesPerPack; ++i) {
        FakeResourceServer::Resource resource;
        resource.resId = QStringLiteral("%1-%2").arg(pack.batchId).arg(i + 1);
        resource.restype = type;
        resource.rate = (i * 3) % 5;
        resource.filetype = zip ? QStringLiteral("ZIP") : QStringLiteral("PNG");
        pack.resources.append(resource);
    }
    // Drawing every pack takes seconds; each is drawn when it is first browsed instead.
    const bool scene = type.endsWith(QLatin1String("SCENE"));
    pack.drawPictures = [packNumber, type, scene](FakeResourceServer::Pack& drawn) {
        drawn.icon =
            rpkfixtures::picturePng(QString::number(packNumber + 1), colourFor(packNumber), 63, 63);
        for (int i = 0; i < drawn.resources.size(); ++i) {
            FakeResourceServer::Resource& resource = drawn.resources[i];
            const QColor colour = colourFor(packNumber * kResourcesPerPack + i);
            const QString caption = QStringLiteral("%1.%2").arg(packNumber + 1).arg(i + 1);
            resource.icon = rpkfixtures::picturePng(caption, colour, 63, 63);
            const QByteArray frame = rpkfixtures::frameZip(type, caption, colour);
            const QByteArray collage = rpkfixtures::collagePack(type, caption, colour);
            if (!frame.isEmpty()) {
                resource.body = frame;
            } else if (!collage.isEmpty()) {
                resource.body = collage;
            } else if (scene) {
                resource.body = rpkfixtures::scenePack(caption, colour);
            } else {
                resource.body = rpkfixtures::picturePng(caption, colour, 120, 120);
            }
        }
    };
    return pack;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake resource-pack server on 127.0.0.1"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on."),
                      QStringLiteral("port"), QString::number(FakeResourceServer::kDefaultPort)});
    parser.process(application);

    FakeResourceServer server;
    for (const QString& type : kPictureTypes + kPackTypes) {
        const bool zip = kPackTypes.contains(type);
        for (int n = 0; n < kPacksPerType; ++n) {
            server.addPack(makePack(type, n, zip));
        }
    }
    if (!server.start(parser.value(QStringLiteral("port")).toInt())) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%s\n",
                     qPrintable(parser.value(QStringLiteral("port"))));
        return 1;
    }
    std::printf("Resource-pack server on %s (PELMORA_RESOURCE_SERVER=%s). Ctrl+C stops it.\n",
                qPrintable(server.baseUrl()), qPrintable(server.baseUrl()));
    std::fflush(stdout);
    return QGuiApplication::exec();
}
