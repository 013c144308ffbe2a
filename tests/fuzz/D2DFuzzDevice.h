// The device the device-link fuzz targets talk to, made once per process: a data folder of its own
// (a fresh temporary folder), the application's device-link manager serving 127.0.0.1 only, one
// album with a photo for the web album, and one peer it trusts, listed with a known device
// identifier at 127.0.0.1 (the address every fuzzed request comes from), so that what a peer sends
// reaches the handlers past the sender checks. New peers are asked nothing (the answer comes from
// the input), and nothing is shown.
#pragma once

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "d2d/protocol/D2DManager.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DNetService.h"
#include "d2d/store/D2DUserInfoDO.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/services/NetService.h"
#include "shell/image/COImage.h"

namespace fuzzdevice {

inline constexpr char kPeerDeviceID[] = "FUZZ-PEER-0001";

class FuzzManager : public D2DManager {
public:
    FuzzManager() { setLoopbackOnly(true); }
    bool acceptNewPeers = true;
    void askForAcceptMessage(const Message& message) override {
        acceptMessage(message, acceptNewPeers);
    }

protected:
    void showActivity(const QString&) override {}
    void hideActivity() override {}
};

struct Device {
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<FuzzManager> manager;
    QString selfDeviceID;
    QByteArray jpeg;  // a small picture, as a peer uploads one
};

// The process's device; `serve` starts its server (with no lockout after wrong passwords, so a
// long run never locks the fuzzer out).
inline Device& device(bool serve) {
    static Device* made = [serve] {
        auto* d = new Device;
        d->home = std::make_unique<QTemporaryDir>();
        if (!d->home->isValid()) {
            std::abort();
        }
        qputenv("PELMORA_HOME", d->home->path().toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "D2DFuzzer";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        platform::setLogSink([](const QString&) {});
        static_cast<void>(platform::Sandbox::ensureFolders());

        auto album = std::make_shared<AlbumFolderDO>();
        album->setAlbumTitle(QStringLiteral("Fuzz & <album>"));
        QImage picture(48, 32, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        auto image = COImage::create();
        image->setOriginImage(picture);
        if (AlbumService().createAlbumOfCategory(album)) {
            static_cast<void>(AlbumService().importPhotoIntoAlbum(image, album));
        }
        QBuffer buffer(&d->jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");

        d->manager = std::make_unique<FuzzManager>();
        if (serve) {
            D2DServer* server = d->manager->makeServer();
            D2DServerLimits limits = server->limits();
            limits.clients.failuresBeforeLockout = 1 << 30;
            limits.clients.maxPerAddress = 64;
            limits.clients.maxUnauthenticatedPerAddress = 64;
            limits.maxBodyLength = 1 << 20;
            server->setLimits(limits);
            if (!d->manager->startServer()) {
                std::abort();
            }
        }
        d->selfDeviceID = D2DLogicService().getSelfUserInfo()->DeviceID();

        auto service = std::make_shared<platform::NetService>(QStringLiteral("quivra.local."),
                                                              QStringLiteral("_http._tcp."),
                                                              QStringLiteral("fuzz-peer"));
        // A closed port: what the device sends the peer fails at once.
        service->setResolved(QStringLiteral("127.0.0.1"), 1, {QHostAddress::LocalHost});
        auto user = std::make_shared<D2DUserInfoDO>();
        user->setDeviceID(QString::fromLatin1(kPeerDeviceID));
        user->setUserName(QStringLiteral("Fuzz peer"));
        // Its profile request fails on the closed port; the entry stays, listed.
        auto entry = d->manager->peerModel()->addEntry(service);
        entry->setUserInfo(user);
        d->manager->peerModel()->listEntry(entry);
        return d;
    }();
    return *made;
}

// Runs what the input's requests left queued (answers, verdicts, zero-second timers, deletions).
inline void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Nothing a peer sends may rewrite this device's own record.
inline bool selfRecordIntact(const Device& d) {
    const auto self = D2DLogicService().getSelfUserInfo();
    return self && self->DeviceID() == d.selfDeviceID;
}

}  // namespace fuzzdevice
